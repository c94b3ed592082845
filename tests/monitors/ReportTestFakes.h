#pragma once

// Fakes shared by the monitor and report tests: a host context that records posted events, a
// scripted report engine, a printer that records what it prints, and a report view of fixed
// size.

#include "automation/NumberedError.h"
#include "automation/Printer.h"
#include "automation/ReportEngine.h"
#include "monitors/ReportSurface.h"
#include "support/NullHostContext.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

class FakeHostContext : public test::NullHostContext
{
public:
    struct Posted
    {
        int16_t id;
        Variant data;
    };
    std::vector<Posted> posted;
    // Called for every post (a host that broadcasts back to a monitor).
    std::function<void(int16_t, const Variant &)> onPost;
    bool failPosts = false;
    std::string userKey = "Users\\Tester";
    std::string machineKey = "Machines\\Bench";
    std::string name = "Bench CMM";
    int32_t language = 1033;

    void MonitorEventPost(int16_t id, const Variant &data) override
    {
        if (failPosts)
            throw NumberedError(438, "Host", "Object doesn't support this property or method");
        posted.push_back({id, data});
        if (onPost)
            onPost(id, data);
    }
    std::string UserKey() override { return userKey; }
    std::string MachineKey() override { return machineKey; }
    int32_t Language() override { return language; }
    std::string Name() override { return name; }
    int32_t CommonDataHandle() override { return 11; }
    int32_t CommonDataProcess() override { return 22; }

    // The posted events with that id.
    std::vector<Variant> EventsWithId(int16_t id) const
    {
        std::vector<Variant> found;
        for (const Posted &post : posted) {
            if (post.id == id)
                found.push_back(post.data);
        }
        return found;
    }
};

// A report engine whose output the test scripts. Each TimeSlice moves the next scripted batch
// of output into the pending queues; with echo on, every posted line comes back as output.
class FakeReportEngine : public ReportEngine
{
public:
    Variant initializeResult = Variant(int16_t(-1));
    std::vector<std::string> posted;
    std::vector<std::string> tempComp;
    std::deque<std::string> logLines;
    std::deque<std::string> reportLines;
    std::deque<std::string> errorLines;
    int32_t languageResource = -1;
    int timeSlices = 0;
    bool terminated = false;
    bool echo = false; // posted lines (after the header) come back as report output

    Variant Initialize(int32_t &handle, int32_t &process) override
    {
        initHandle = handle;
        initProcess = process;
        return initializeResult;
    }
    void SetLanguageResource(int32_t &handle) override { languageResource = handle; }
    bool refusePosts = false; // PostTQB and PostTempComp raise, as a failing engine does

    void PostTQB(const std::string &line) override
    {
        if (refusePosts)
            throw NumberedError(5000, "TQBReport", "The report engine is not running.");
        posted.push_back(line);
        if (echo)
            reportLines.push_back(line);
    }
    void PostTempComp(const std::string &text) override
    {
        if (refusePosts)
            throw NumberedError(5000, "TQBReport", "The report engine is not running.");
        tempComp.push_back(text);
    }
    void TimeSlice() override { ++timeSlices; }
    std::string LogEvent() override { return Next(logLines); }
    std::string ReportMessage() override { return Next(reportLines); }
    std::string ErrorMessage() override { return Next(errorLines); }
    void Terminate() override { terminated = true; }

    int32_t initHandle = 0;
    int32_t initProcess = 0;

private:
    static std::string Next(std::deque<std::string> &queue)
    {
        if (queue.empty())
            return {};
        std::string line = std::move(queue.front());
        queue.pop_front();
        return line;
    }
};

// A printer that records every document as pages of lines. Each text line is lineHeight twips
// high; a page holds pageHeight twips.
class FakePrinter : public PrinterObject
{
public:
    struct Output
    {
        std::string text; // the line, or "picture:" + file
        double x = 0;
        double y = 0;
        int32_t color = 0;
    };
    using Page = std::vector<Output>;
    using Document = std::vector<Page>;

    double lineHeight = 240;
    double pageHeight = 2400;
    std::vector<Document> documents; // ended documents
    Document open; // the document being printed
    std::string fontName;
    double fontSize = 0;
    std::string deviceName = "Office Laser";
    int endDocCalls = 0;
    bool failPrinting = false;

    void SetFontName(const std::string &name) override { fontName = name; }
    std::string FontName() override { return fontName; }
    void SetFontSize(double points) override { fontSize = points; }
    double FontSize() override { return fontSize; }
    double ScaleHeight() override { return pageHeight; }
    double ScaleWidth() override { return 11906; }
    double TextHeight(const std::string &) override { return lineHeight; }
    double TextWidth(const std::string &text) override { return 120.0 * text.size(); }
    void SetCurrentX(double x) override { m_x = x; }
    void SetCurrentY(double y) override { m_y = y; }
    double CurrentX() override { return m_x; }
    double CurrentY() override { return m_y; }
    void SetForeColor(int32_t rgb) override { m_color = rgb; }
    int32_t ForeColor() override { return m_color; }
    void PrintLine(const std::string &text) override
    {
        if (failPrinting)
            throw NumberedError(482, "Printer", "Printer error");
        Current().push_back({text, m_x, m_y, m_color});
        m_x = 0;
        m_y += lineHeight;
    }
    void PaintPicture(const std::string &file, double x, double y, double, double) override
    {
        Current().push_back({"picture:" + file, x, y, m_color});
    }
    void NewPage() override
    {
        Current();
        open.emplace_back();
    }
    void EndDoc() override
    {
        ++endDocCalls;
        if (!open.empty())
            documents.push_back(std::move(open));
        open.clear();
    }
    std::string DeviceName() override { return deviceName; }

    // Every printed text of every ended document, in order.
    std::vector<std::string> AllTexts() const
    {
        std::vector<std::string> texts;
        for (const Document &document : documents)
            for (const Page &page : document)
                for (const Output &output : page)
                    texts.push_back(output.text);
        return texts;
    }

private:
    Page &Current()
    {
        if (open.empty())
            open.emplace_back();
        return open.back();
    }
    double m_x = 0;
    double m_y = 0;
    int32_t m_color = 0;
};

class FakePrinterSystem : public PrinterSystem
{
public:
    std::vector<std::string> installed {"Office Laser", "Shop Floor"};
    std::string current = "Office Laser";
    std::shared_ptr<FakePrinter> printer = std::make_shared<FakePrinter>();

    std::vector<std::string> InstalledPrinters() override { return installed; }
    std::string CurrentPrinter() override { return current; }
    bool SetCurrentPrinter(const std::string &name) override
    {
        for (const std::string &candidate : installed) {
            if (candidate == name) {
                current = name;
                printer->deviceName = name;
                return true;
            }
        }
        return false;
    }
    std::shared_ptr<PrinterObject> Printer() override { return printer; }
};

// A report view of fixed size whose lines are all lineHeight twips high.
class FakeSurface : public ReportSurface
{
public:
    int width = 9000;
    int height = 2400;
    double lineHeight = 240;
    int refreshes = 0;
    int focus = 0;
    std::function<void()> onRefresh;

    int Width() override { return width; }
    int Height() override { return height; }
    double TextHeight(const std::string &) override { return lineHeight; }
    double TwipsPerPixel() override { return 15; }
    void Move(int, int, int w, int h) override
    {
        width = w;
        height = h;
    }
    void Refresh() override
    {
        ++refreshes;
        if (onRefresh)
            onRefresh();
    }
    void SetFocus() override { ++focus; }
};

class FakeScrollBar : public ReportScrollBar
{
public:
    int value = 1;
    int maximum = 1;
    int largeChange = 1;
    int smallChange = 1;
    bool visible = false;
    int width = 255;
    int left = -1;
    int height = -1;

    int Value() override { return value; }
    void SetValue(int v) override { value = v; }
    void SetMaximum(int m) override { maximum = m; }
    // Takes every step as given, also one below 1 that a real bar refuses: a writer that
    // passes such a step shows in largeChange.
    void SetLargeChange(int step) override { largeChange = step; }
    void SetSmallChange(int step) override { smallChange = step; }
    bool IsVisible() override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    int Width() override { return width; }
    void Move(int l, int, int, int h) override
    {
        left = l;
        height = h;
    }
};

} // namespace korvel::test
