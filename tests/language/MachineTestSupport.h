#pragma once

// Helpers of the interpreter and debugger tests: an agent that records every batch, a common
// data object the test sets, a clock the test drives, an in-memory editor list, and a library
// compiled from the body lines of Main and the text of the support module.

#include "LanguageTestSupport.h"
#include "automation/HostContext.h"
#include "language/EditorList.h"
#include "language/MachineAgent.h"
#include "language/ModuleText.h"
#include "language/VBLibrary.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

class FakeCommonData : public CommonData
{
public:
    void Initialize(int32_t, int32_t) override { }
    double s7() override { return x; }
    double S8() override { return y; }
    double S10() override { return z; }
    int16_t S6A(int16_t) override { return 0; }
    bool Inches() override { return inches; }
    bool MpOnLine() override { return true; }

    double x = 0, y = 0, z = 0;
    bool inches = false;
};

using Batch = std::vector<std::string>;

// Records the batches; the clock moves only when the test or a pump moves it.
class RecordingAgent : public MachineAgent
{
public:
    void AgentSendCommand(const Variant &batch) override
    {
        Batch commands;
        for (const auto &element : batch.Elements())
            commands.push_back(element.ToString());
        batches.push_back(commands);
        if (onSend)
            onSend(commands);
    }
    std::shared_ptr<korvel::CommonData> CommonData() override { return data; }
    int64_t TickCount() override { return now; }
    void PumpMessages() override
    {
        ++pumps;
        now += pumpStep;
        if (onPump)
            onPump();
    }

    std::vector<Batch> batches;
    std::shared_ptr<FakeCommonData> data = std::make_shared<FakeCommonData>();
    std::function<void(const Batch &)> onSend;
    std::function<void()> onPump;
    int64_t now = 1000;
    int64_t pumpStep = 250;
    int pumps = 0;
};

// The editor list as plain vectors (1-based through the interface).
class MemoryEditorList : public EditorList
{
public:
    struct Item
    {
        std::string text;
        int16_t icon;
    };

    int32_t Count() const override { return static_cast<int32_t>(items.size()); }
    void Clear() override
    {
        items.clear();
        selected = 0;
    }
    void Insert(int32_t index, const std::string &text, int16_t icon) override
    {
        ASSERT_GE(index, 1);
        ASSERT_LE(index, Count() + 1);
        items.insert(items.begin() + (index - 1), Item {text, icon});
        if (selected >= index)
            ++selected;
    }
    void Remove(int32_t index) override
    {
        ASSERT_GE(index, 1);
        ASSERT_LE(index, Count());
        items.erase(items.begin() + (index - 1));
        if (selected == index)
            selected = 0;
        else if (selected > index)
            --selected;
    }
    void SetIcon(int32_t index, int16_t icon) override
    {
        ASSERT_GE(index, 1);
        ASSERT_LE(index, Count());
        items[index - 1].icon = icon;
    }
    int32_t SelectedIndex() const override { return selected; }
    void Select(int32_t index) override { selected = index; }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto &item : items)
            texts.push_back(item.text);
        return texts;
    }
    // Lines carrying the current-line icon.
    std::vector<int32_t> Marked() const
    {
        std::vector<int32_t> lines;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].icon == kCurrentLineIcon)
                lines.push_back(static_cast<int32_t>(i + 1));
        return lines;
    }

    std::vector<Item> items;
    int32_t selected = 0;
};

// "Sub Main()", the body lines (indented by four blanks), "End Sub" as module text.
inline std::string MainModule(const std::vector<std::string> &body)
{
    std::vector<std::string> lines {"Sub Main()"};
    for (const auto &line : body)
        lines.push_back("    " + line);
    lines.push_back("End Sub");
    return kMainHeader + CrLf(lines);
}

// One support procedure as module lines (without header).
inline std::string SupportSub(const std::string &name, const std::vector<std::string> &body)
{
    std::vector<std::string> lines {"", "", "Sub " + name + "()"};
    for (const auto &line : body)
        lines.push_back("    " + line);
    lines.push_back("End Sub");
    return CrLf(lines);
}

// Compiles the support module text and then Main into the library; fails the test on errors.
inline void Compile(VBLibrary &library, const std::vector<std::string> &mainBody,
                    const std::string &supportProcedures = {})
{
    auto scan = MakeScan();
    std::string error;
    ModuleReader support(kSupportHeader + supportProcedures);
    ASSERT_TRUE(library.LoadModuleText(support, *scan, error)) << error;
    ModuleReader main(MainModule(mainBody));
    ASSERT_TRUE(library.LoadModuleText(main, *scan, error)) << error;
}

} // namespace korvel::test
