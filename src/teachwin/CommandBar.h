#pragma once

#include "teachwin/CustomCommand.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace korvel {

class PictureList;
class OwnerDrawnButton;

// One button bar (the sidebar or the tab command strip): a control array of owner-drawn
// controls inside a container and the ordered collection of the buttons that use them.
// Control i belongs to button i. Controls are loaded on demand and live as long as the bar;
// clearing hides them and empties the collection.
class CommandBar
{
public:
    CommandBar(QWidget *container, CommandWindow *window, const PictureList *images);

    // Adds a button on the next control, loading one more control when all are in use.
    CustomCommand &Add(int16_t image, const std::string &caption, const std::string &command,
                       int16_t row, int16_t column, const std::string &helpTip,
                       ButtonKind kind = ButtonKind::Push, bool state = true);
    // Hides every loaded control and empties the collection.
    void Clear();

    int Count() const { return static_cast<int>(m_buttons.size()); }
    int Loaded() const { return static_cast<int>(m_controls.size()); }
    // Button i (0-based) or nullptr.
    CustomCommand *Button(int index) const;
    OwnerDrawnButton *Control(int index) const;
    // The first button with that caption or command; nullptr when there is none.
    CustomCommand *FindByCaption(const std::string &caption) const;
    CustomCommand *FindByCommand(const std::string &command) const;
    QWidget *Container() const { return m_container; }
    void SetImages(const PictureList *images);

private:
    OwnerDrawnButton *LoadControl();
    std::shared_ptr<CustomCommand> Shared(int index) const;

    QWidget *m_container;
    CommandWindow *m_window;
    const PictureList *m_images;
    std::vector<OwnerDrawnButton *> m_controls;
    std::vector<std::shared_ptr<CustomCommand>> m_buttons;
};

} // namespace korvel
