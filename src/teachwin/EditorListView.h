#pragma once

#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

namespace korvel {

class EditorModel;

// Paints an editor line: the icon area (breakpoint, icon 1 or the current line's icon 2) and
// the text, one column twice as wide as the view.
class EditorLineDelegate : public QStyledItemDelegate
{
public:
    explicit EditorLineDelegate(QListView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Width of the icon area in pixels.
    int IconAreaWidth() const;
    int RowHeight() const;

private:
    QListView *m_view;
};

// lvEditor: the program's lines for a finger on a touch screen. A tap on a line selects it; a
// tap in the icon area also asks for its breakpoint to be toggled.
class EditorListView : public QListView
{
public:
    explicit EditorListView(QWidget *parent = nullptr);

    void SetEditorModel(EditorModel *model);
    // Called with the 1-based line after a tap selected it; iconArea when the tap was there.
    void SetTapHandler(std::function<void(int line, bool iconArea)> handler)
    {
        m_tap = std::move(handler);
    }
    EditorLineDelegate *Delegate() const { return m_delegate; }
    // Where line `line` is drawn (viewport coordinates); empty when not in view.
    QRect LineRect(int line) const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    EditorLineDelegate *m_delegate;
    std::function<void(int, bool)> m_tap;
};

} // namespace korvel
