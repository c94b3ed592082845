/*
 * Keeps the editor's lines in a vector but shows views only the first m_published of them. Rows
 * appended after Clear stay hidden until Flush announces them in one beginInsertRows step. Flush
 * runs from a zero-delay timer, or earlier from the next middle insert, Remove or Select, so row
 * numbers the view sees always match the vector. Breakpoints flagged before Clear are kept by
 * 1-based line and restored to refilled rows at the same lines; a middle insert or a removal drops
 * them. Selection and scrolling go through the QItemSelectionModel and callback given to
 * SetSelection.
 */
#include "teachwin/EditorModel.h"

#include <QItemSelectionModel>
#include <QTimer>

namespace korvel {

EditorModel::EditorModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void EditorModel::SetSelection(QItemSelectionModel *selection,
                               std::function<void(const QModelIndex &)> show)
{
    m_selection = selection;
    m_show = std::move(show);
}

void EditorModel::Flush()
{
    const int count = static_cast<int>(m_rows.size());
    // Only the unpublished tail is announced, as one range: with 3 of 10 rows published, rows 3 to
    // 9 are inserted.
    if (count <= m_published)
        return;
    beginInsertRows({}, m_published, count - 1);
    // Raised between begin and end so that rowCount already gives the new count when endInsertRows
    // lets views ask for it.
    m_published = count;
    endInsertRows();
}

void EditorModel::ForgetBreakpoints()
{
    m_keptBreakpoints.clear();
    // Rows not yet published lose their flag too, but only the published range is announced.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].breakpoint = false;
    if (m_published > 0)
        emit dataChanged(index(0), index(m_published - 1), {BreakpointRole});
}

void EditorModel::RowChanged(int row, int role)
{
    // A set repaint callback replaces dataChanged for icon and breakpoint changes.
    if (m_repaint)
        m_repaint(row);
    else
        emit dataChanged(index(row), index(row), {role});
}

int EditorModel::rowCount(const QModelIndex &parent) const
{
    // Unflushed rows do not count, so views never ask for rows they were not told of.
    return parent.isValid() ? 0 : m_published;
}

QVariant EditorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_published)
        return {};
    const Row &row = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(row.text);
    case IconRole:
        return int(row.icon);
    case BreakpointRole:
        return row.breakpoint;
    default:
        return {};
    }
}

void EditorModel::Clear()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].breakpoint)
            m_keptBreakpoints.insert(static_cast<int32_t>(i) + 1);
    beginResetModel();
    m_rows.clear();
    m_published = 0;
    endResetModel();
}

void EditorModel::Insert(int32_t index, const std::string &text, int16_t icon)
{
    const int32_t count = Count();
    // Positions 1 to Count() are insertions before a line; Count() + 1 appends.
    if (index < 1 || index > count + 1)
        return;
    if (index == count + 1) {
        // Filling after Clear: announced in one step.
        m_rows.push_back({text, icon, m_keptBreakpoints.count(index) > 0});
        // One timer per batch. If another call has flushed first, the timer's Flush finds nothing
        // left and returns.
        if (!m_flushPending) {
            m_flushPending = true;
            QTimer::singleShot(0, this, [this] {
                m_flushPending = false;
                Flush();
            });
        }
        return;
    }
    // Flushed first so that the row given to beginInsertRows lies within what the view knows. Kept
    // breakpoints no longer match once lines shift.
    Flush();
    m_keptBreakpoints.clear();
    const int row = index - 1;
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, Row {text, icon, false});
    ++m_published;
    endInsertRows();
}

void EditorModel::Remove(int32_t index)
{
    Flush();
    if (index < 1 || index > Count())
        return;
    m_keptBreakpoints.clear();
    const int row = index - 1;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    --m_published;
    endRemoveRows();
}

void EditorModel::SetIcon(int32_t index, int16_t icon)
{
    if (index < 1 || index > Count())
        return;
    Row &row = m_rows[static_cast<size_t>(index - 1)];
    if (row.icon == icon)
        return;
    row.icon = icon;
    // A row not yet published only stores the icon; the view reads it when the row is announced.
    if (index <= m_published)
        RowChanged(index - 1, IconRole);
}

int32_t EditorModel::SelectedIndex() const
{
    if (!m_selection)
        return 0;
    const QModelIndex current = m_selection->currentIndex();
    // The current row is preferred when it is selected; otherwise the first selected row, or 0
    // when none is selected.
    if (current.isValid() && m_selection->isSelected(current))
        return current.row() + 1;
    const QModelIndexList rows = m_selection->selectedIndexes();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void EditorModel::Select(int32_t index)
{
    Flush();
    // Flushed so that the index handed to the selection model is a row the view knows.
    if (!m_selection || index < 1 || index > Count())
        return;
    const QModelIndex row = this->index(index - 1);
    m_selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    if (m_show)
        m_show(row);
}

std::string EditorModel::Text(int32_t index) const
{
    if (index < 1 || index > Count())
        return {};
    return m_rows[static_cast<size_t>(index - 1)].text;
}

bool EditorModel::Breakpoint(int32_t index) const
{
    return index >= 1 && index <= Count() && m_rows[static_cast<size_t>(index - 1)].breakpoint;
}

void EditorModel::SetBreakpoint(int32_t index, bool on)
{
    if (index < 1 || index > Count())
        return;
    m_rows[static_cast<size_t>(index - 1)].breakpoint = on;
    if (index <= m_published)
        RowChanged(index - 1, BreakpointRole);
}

} // namespace korvel
