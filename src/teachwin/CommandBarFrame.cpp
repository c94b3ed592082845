/*
 * Builds a frame that hands itself to its bar as the container, and names it so the bar can be
 * found by that name.
 */
#include "teachwin/CommandBarFrame.h"

namespace korvel {

CommandBarFrame::CommandBarFrame(const QString &name, CommandWindow *window,
                                 const PictureList *images, QWidget *parent)
    : QFrame(parent)
    , m_bar(this, window, images)
{
    setObjectName(name);
}

} // namespace korvel
