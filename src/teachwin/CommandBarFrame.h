#pragma once

#include "teachwin/CommandBar.h"

#include <QFrame>

namespace korvel {

// The frame of one button bar, the sidebar ("fraSidebar") or the tab command strip
// ("picTabCommands"): the container of the bar's controls, which owns the bar. Whoever holds
// the window finds a bar by the frame's object name.
class CommandBarFrame : public QFrame
{
    Q_OBJECT

public:
    CommandBarFrame(const QString &name, CommandWindow *window, const PictureList *images,
                    QWidget *parent);

    CommandBar &Bar() { return m_bar; }
    const CommandBar &Bar() const { return m_bar; }

private:
    CommandBar m_bar;
};

} // namespace korvel
