/*
 * Shows the editor's program lines as a list whose delegate draws every row. Each row has a gutter
 * holding a breakpoint dot and either a current-line arrow or a plain dot, followed by the text,
 * which is bold for the current line. All sizes follow the view's font: a row is 9/5 of the text
 * height, and the gutter is one and a half rows wide. The view connects the model's selection and
 * row-repaint callbacks to itself. It reports a left tap through m_tap as a 1-based line number
 * plus whether the tap landed in the gutter.
 */
#include "teachwin/EditorListView.h"

#include "language/EditorList.h"
#include "services/StringRes.h"
#include "teachwin/EditorModel.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace korvel {

EditorLineDelegate::EditorLineDelegate(QListView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

int EditorLineDelegate::RowHeight() const
{
    // A line a gloved finger can pick: well above the text's own height.
    return QFontMetrics(m_view->font()).height() * 9 / 5;
}

int EditorLineDelegate::IconAreaWidth() const
{
    // Example: rows 36 high give a gutter 54 wide.
    return RowHeight() * 3 / 2;
}

QSize EditorLineDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // As wide as the view, wider only when a line needs it: a horizontal scroll bar that
    // nothing needs would hide the last line. All lines share one size, the widest line's.
    const QFont bold = [this] {
        QFont font = m_view->font();
        font.setBold(true); // the current line is drawn bold
        return font;
    }();
    const QFontMetrics metrics(bold);
    int widest = 0;
    // Every row is measured on each call, in bold, so the current line, which is drawn bold, still
    // fits.
    if (const QAbstractItemModel *model = m_view->model())
        for (int row = 0; row < model->rowCount(); ++row)
            widest = std::max(
                widest,
                metrics.horizontalAdvance(model->index(row, 0).data(Qt::DisplayRole).toString()));
    // The needed width is the gutter, then a fifth of a row before the text and after it. With a
    // gutter of 54, rows of 36 and a widest line of 300, it is 54 + 7 + 300 + 7 = 368.
    const int needed = IconAreaWidth() + RowHeight() / 5 + widest + RowHeight() / 5;
    return {std::max(m_view->viewport()->width(), needed), RowHeight()};
}

void EditorLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    // Saving and restoring keeps this row's pen, brush, font and render hints from reaching the
    // next row.
    painter->save();
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    painter->fillRect(r, selected ? palette.highlight() : palette.base());
    const int icon = index.data(EditorModel::IconRole).toInt();
    const bool current = icon == EditorList::kCurrentLineIcon;
    const int area = IconAreaWidth();
    const QRect gutter(r.left(), r.top(), area, r.height());
    painter->fillRect(gutter, current ? QColor(0xfd, 0xe7, 0xc4) : QColor(0xee, 0xf1, 0xf5));
    painter->setRenderHint(QPainter::Antialiasing);
    const int h = r.height();
    if (index.data(EditorModel::BreakpointRole).toBool()) {
        painter->setPen(QPen(QColor(0x8e, 0x1b, 0x1b), 2));
        painter->setBrush(QColor(0xd3, 0x2f, 0x2f));
        // The breakpoint dot is 11/20 of the row height across, a sixth of a row from the gutter's
        // left, and centred vertically. A row of 36 gives a 19-pixel dot with its top 8 pixels
        // down.
        const int d = h * 11 / 20;
        painter->drawEllipse(QRect(gutter.left() + h / 6, r.top() + (h - d) / 2, d, d));
    }
    if (current) {
        // Icon 2: the arrow where the program stands.
        const double x = gutter.right() - h * 0.7;
        const double y = r.top() + h / 2.0;
        QPainterPath arrow;
        arrow.moveTo(x, y - h * 0.3);
        arrow.lineTo(x + h * 0.55, y);
        arrow.lineTo(x, y + h * 0.3);
        arrow.closeSubpath();
        painter->setPen(QPen(QColor(0x23, 0x37, 0x4d), 1.5));
        painter->setBrush(QColor(0xe8, 0x82, 0x0c));
        painter->drawPath(arrow);
    } else {
        // Icon 1: an ordinary line.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xa0, 0xac, 0xba));
        // The plain dot is an eighth of a row across, but never under 4 pixels, and is centred
        // half a row in from the gutter's right edge.
        const int d = std::max(4, h / 8);
        painter->drawEllipse(QRect(gutter.right() - h / 2 - d / 2, r.top() + (h - d) / 2, d, d));
    }
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    QFont font = option.font;
    if (current)
        font.setBold(true);
    painter->setFont(font);
    // The text starts after the gutter plus a fifth of a row, matching the width that sizeHint
    // adds.
    const QRect textRect = r.adjusted(area + h / 5, 0, 0, 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

EditorListView::EditorListView(QWidget *parent)
    : QListView(parent)
    , m_delegate(new EditorLineDelegate(this))
{
    setObjectName(QStringLiteral("lvEditor"));
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The fixed-pitch font is at least as large as the view's own font, then 15 percent larger.
    fixed.setPointSizeF(std::max<qreal>(fixed.pointSizeF(), font().pointSizeF()) * 1.15);
    setFont(fixed);
    // Read by assistive tools as the program, with what a tap on a line does.
    setAccessibleName(QString::fromStdString(GetResString(44193)));
    setAccessibleDescription(QString::fromStdString(GetResString(44204)));
}

void EditorListView::SetEditorModel(EditorModel *model)
{
    setModel(model);
    // The model changes the selection through the view's selection model, and the view scrolls the
    // chosen line into sight.
    model->SetSelection(selectionModel(), [this](const QModelIndex &index) {
        scrollTo(index, QAbstractItemView::EnsureVisible);
    });
    model->SetRowRepaint([this](int row) {
        // Only a row that is at least partly visible is repainted.
        const QRect r = visualRect(this->model()->index(row, 0));
        if (r.isValid() && r.intersects(viewport()->rect()))
            viewport()->update(r);
    });
}

QRect EditorListView::LineRect(int line) const
{
    // line is 1-based, so it maps to model row line - 1.
    return visualRect(model()->index(line - 1, 0));
}

void EditorListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first, so the selection is updated before the tap callback runs.
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton || !m_tap)
        return;
    // The position is relative to the viewport, and adding the horizontal scroll makes it relative
    // to the row. A tap at x = 10 scrolled by 100 gives 110, which is outside a 54-pixel gutter.
    const int x = event->position().toPoint().x() + horizontalScrollBar()->value();
    m_tap(index.row() + 1, x < m_delegate->IconAreaWidth());
}

void EditorListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The column follows the view's width.
    doItemsLayout();
}

} // namespace korvel
