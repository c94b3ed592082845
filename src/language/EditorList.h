#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// The editor list of the teach window as the debugger sees it: one item per line of Main,
// numbered from 1, each with a text and a small icon. The editor view implements it; tests use
// an in-memory list.
class EditorList
{
public:
    // Small icons of an item.
    enum Icon : int16_t {
        kLineIcon = 1, // an ordinary line
        kCurrentLineIcon = 2, // the line where the program stands
    };

    virtual ~EditorList() = default;

    virtual int32_t Count() const = 0;
    // Removes every item.
    virtual void Clear() = 0;
    // Inserts an item so that it becomes item index (1 to Count() + 1).
    virtual void Insert(int32_t index, const std::string &text, int16_t icon) = 0;
    // Removes item index (1 to Count()).
    virtual void Remove(int32_t index) = 0;
    virtual void SetIcon(int32_t index, int16_t icon) = 0;
    // The selected item, 0 when none is selected.
    virtual int32_t SelectedIndex() const = 0;
    // Makes item index the selected item and scrolls it into view.
    virtual void Select(int32_t index) = 0;
};

} // namespace korvel
