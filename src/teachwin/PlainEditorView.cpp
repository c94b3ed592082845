/*
 * Supplies the fallback editor view: a single-selection list widget with one item per program
 * line, showing a play icon on the current line and a file icon on the others. CreateEditorView
 * builds the view through the factory installed by SetEditorViewFactory, and falls back to this
 * class when none is installed. The view's one-based line indexes are shifted down by one to the
 * list widget's rows. The debug commands do nothing here but write a trace line.
 */
#include "teachwin/PlainEditorView.h"

#include "server/LoopDialog.h"
#include "services/Trace.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>

namespace korvel {

namespace {

EditorViewFactory &Factory()
{
    // A function-local static is constructed on first use, so the factory can be set or read from
    // any point without depending on the order of static initialisation.
    static EditorViewFactory factory;
    return factory;
}

QIcon LineIcon(int16_t icon)
{
    return QApplication::style()->standardIcon(
        icon == EditorList::kCurrentLineIcon ? QStyle::SP_MediaPlay : QStyle::SP_FileIcon);
}

void NotAvailable(const char *command)
{
    WriteTrace(std::string("PlainEditorView: ") + command + " is not available in this editor");
}

} // namespace

void SetEditorViewFactory(EditorViewFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<EditorView> CreateEditorView(FormMain &window, QWidget *host)
{
    // An empty std::function tests false, so installing an empty factory brings back the plain
    // view.
    if (Factory())
        return Factory()(window, host);
    return std::make_unique<PlainEditorView>(window, host);
}

// The list is parented to the host, so Qt deletes it together with the host.
PlainEditorView::PlainEditorView(FormMain &, QWidget *host)
    : m_list(new QListWidget(host))
{
    m_list->setObjectName(QStringLiteral("lvEditor"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
}

QWidget *PlainEditorView::Widget()
{
    return m_list;
}

void PlainEditorView::CommandDebugCut()
{
    NotAvailable("DEBUGCUT");
}
void PlainEditorView::CommandDebugCopy()
{
    NotAvailable("DEBUGCOPY");
}
void PlainEditorView::CommandDebugPaste()
{
    NotAvailable("DEBUGPASTE");
}
void PlainEditorView::CommandDebugModify()
{
    NotAvailable("DEBUGMODIFY");
}
void PlainEditorView::CommandDebugPrint()
{
    NotAvailable("DEBUGPRINT");
}
void PlainEditorView::CommandRepeat()
{
    NotAvailable("REPEAT");
}
void PlainEditorView::RemoveDebugProcedure(const std::string &)
{
    NotAvailable("RemoveDebugProcedure");
}
std::unique_ptr<LoopDialog> PlainEditorView::CreateLoopDialog()
{
    NotAvailable("FORNEXT");
    return nullptr;
}

int32_t PlainEditorView::Count() const
{
    return m_list->count();
}

void PlainEditorView::Clear()
{
    m_list->clear();
}

void PlainEditorView::Insert(int32_t index, const std::string &text, int16_t icon)
{
    auto *item = new QListWidgetItem(LineIcon(icon), QString::fromStdString(text));
    m_list->insertItem(index - 1, item);
}

void PlainEditorView::Remove(int32_t index)
{
    // takeItem gives null for a row out of range, and deleting null does nothing, so a bad index
    // is ignored.
    delete m_list->takeItem(index - 1);
}

void PlainEditorView::SetIcon(int32_t index, int16_t icon)
{
    if (QListWidgetItem *item = m_list->item(index - 1))
        item->setIcon(LineIcon(icon));
}

int32_t PlainEditorView::SelectedIndex() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? 0 : m_list->row(selected.first()) + 1;
}

void PlainEditorView::Select(int32_t index)
{
    // An index out of range finds no item and changes nothing.
    if (QListWidgetItem *item = m_list->item(index - 1)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
    }
}

} // namespace korvel
