#pragma once

#include <cstdint>

class QAbstractButton;
class QLocale;
class QWidget;

namespace korvel {

// The Windows language id of a locale: 1033 English (United States), 1031 German, 1041
// Japanese, 1042 Korean, 2052 Chinese (simplified), 1028 Chinese (traditional), and the other
// languages of the string tables; 1033 for a locale without an id here.
int32_t WindowsLanguageId(const QLocale &locale);
// The language id of the user's default locale (QLocale::system()).
int32_t UserLocaleId();

// The set-up every form runs when it loads: the form takes the family of the system's general
// GUI font; every widget on it takes that family too but keeps its own weight, italic flag and
// size, raised to a minimum of 9 points for the Chinese, Japanese and Korean locales (1028,
// 1041, 1042, 2052) and 8 points for all others. localeId 0 means UserLocaleId(). It also
// gives the application finger-sized scroll bars (UseFingerScrollBars).
void SetFormFont(QWidget *form, int32_t localeId = 0);

// Moves the form so that its frame is centred on the available area of the screen it is on.
void CenterForm(QWidget *form);

// Enables or disables the box and paints its background in the window background colour
// (the palette's Base) when enabled, in the button face colour (Button) when disabled.
// Nothing for nullptr.
void EnableTextBox(QWidget *box, bool enabled);

// Queues a click of the button: it arrives through the event loop after the caller returns.
// Returns whether it was queued; true for nullptr (a post that cannot be made counts as done).
bool PostClick(QAbstractButton *button);

// Puts the widget's window at the bottom of the window order without moving or sizing it.
// False when the window system does not allow it (anything but X11) or the window has not
// been created yet.
bool SendWindowToBottom(QWidget *window);

// Walks the windows below the widget's window in the window order and brings to the
// foreground the first that belongs to another process, has a title, is visible and is
// neither minimised, a child nor a pop-up (see NextWindowToActivate in WindowOrder.h).
// Returns whether such a window was found and the request sent (a window manager may still
// decline it); false when there is none or the window system does not allow it (anything but
// X11).
bool ActivateNextWindow(QWidget *window);

} // namespace korvel
