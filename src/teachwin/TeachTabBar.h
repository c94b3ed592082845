#pragma once

#include <QTabBar>

namespace korvel {

// The tab strip's headers: every tab the same fixed size, keys kept as tab data.
class TeachTabBar : public QTabBar
{
public:
    explicit TeachTabBar(QWidget *parent = nullptr)
        : QTabBar(parent)
    {
        setExpanding(false);
        setDrawBase(true);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

    void SetTabSize(QSize size)
    {
        if (size == m_size)
            return;
        m_size = size;
        updateGeometry();
        adjustSize();
    }
    // The index of the tab with that key, -1 when none.
    int IndexOfKey(const QString &key) const
    {
        for (int i = 0; i < count(); ++i)
            if (tabData(i).toString() == key)
                return i;
        return -1;
    }

protected:
    QSize tabSizeHint(int) const override { return m_size; }
    QSize minimumTabSizeHint(int) const override { return m_size; }

private:
    QSize m_size {120, 30};
};

} // namespace korvel
