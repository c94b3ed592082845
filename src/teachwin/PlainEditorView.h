#pragma once

#include "language/EditorList.h"
#include "teachwin/EditorView.h"

class QListWidget;

namespace korvel {

// The editor list as a plain list of lines with the two icons, and no editing commands (they
// leave a line in the trace log). The editor proper replaces it through SetEditorViewFactory.
class PlainEditorView : public EditorView, public EditorList
{
public:
    PlainEditorView(FormMain &window, QWidget *host);

    QWidget *Widget() override;
    EditorList &List() override { return *this; }

    void CommandDebugCut() override;
    void CommandDebugCopy() override;
    void CommandDebugPaste() override;
    void CommandDebugModify() override;
    void CommandDebugPrint() override;
    void CommandRepeat() override;
    void RemoveDebugProcedure(const std::string &name) override;
    std::unique_ptr<LoopDialog> CreateLoopDialog() override;

    int32_t Count() const override;
    void Clear() override;
    void Insert(int32_t index, const std::string &text, int16_t icon) override;
    void Remove(int32_t index) override;
    void SetIcon(int32_t index, int16_t icon) override;
    int32_t SelectedIndex() const override;
    void Select(int32_t index) override;

private:
    QListWidget *m_list;
};

} // namespace korvel
