#pragma once

#include "teachwin/ProgramEditor.h"

#include <QAbstractListModel>

#include <functional>
#include <set>
#include <string>
#include <vector>

class QItemSelectionModel;

namespace korvel {

// The lines of lvEditor: one row per line of Main with its icon and breakpoint, as a list model
// (no widget item per line). A refill after Clear is announced to the view in one step when
// the filling ends (the next other call, or the event loop), so that a program of 200,000
// lines opens at once. Breakpoints survive a refill of the same program (a restart).
class EditorModel : public QAbstractListModel, public EditorLines
{
public:
    // Roles besides the display text.
    enum Role { IconRole = Qt::UserRole + 1, BreakpointRole };

    explicit EditorModel(QObject *parent = nullptr);

    // The selection the model reads and sets, and how a selected row is brought into view.
    void SetSelection(QItemSelectionModel *selection,
                      std::function<void(const QModelIndex &)> show);
    // How a row whose icon or breakpoint changed is repainted. A view of this model repaints
    // the row itself: dataChanged would make a list view lay out every row again.
    void SetRowRepaint(std::function<void(int row)> repaint) { m_repaint = std::move(repaint); }
    // Announces rows filled since Clear.
    void Flush();
    // Forgets breakpoints kept for a refill (another program is in hand).
    void ForgetBreakpoints();

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // EditorLines
    int32_t Count() const override { return static_cast<int32_t>(m_rows.size()); }
    void Clear() override;
    void Insert(int32_t index, const std::string &text, int16_t icon) override;
    void Remove(int32_t index) override;
    void SetIcon(int32_t index, int16_t icon) override;
    int32_t SelectedIndex() const override;
    void Select(int32_t index) override;
    std::string Text(int32_t index) const override;
    bool Breakpoint(int32_t index) const override;
    void SetBreakpoint(int32_t index, bool on) override;

private:
    struct Row
    {
        std::string text;
        int16_t icon = 1;
        bool breakpoint = false;
    };

    std::vector<Row> m_rows;
    int m_published = 0; // rows the view knows of
    bool m_flushPending = false;
    std::set<int32_t> m_keptBreakpoints; // lines with a breakpoint before the last Clear
    QItemSelectionModel *m_selection = nullptr;
    std::function<void(const QModelIndex &)> m_show;
    std::function<void(int)> m_repaint;
    void RowChanged(int row, int role);
};

} // namespace korvel
