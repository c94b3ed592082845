#pragma once

#include <cstdint>
#include <functional>

namespace korvel {

// What the process start-up needs from the program: the screen and the switch of the dialogs'
// sizing by screen metrics (the dialogs live above this library).
struct ServerStartupEnvironment
{
    double screenWidthTwips = 0; // the screen's width in twips
    double twipsPerPixel = 15; // horizontal twips per pixel
    std::function<void()> enableDialogSizing; // message box and input box sizing flags
};

// Runs once when the server process starts, before any Teacher: switches on the dialog sizing,
// makes the configured language ("DefaultLanguage" of "Korvel\Settings", 1033 when empty or
// unreadable) the language of the texts, and creates the shared screen metrics (aspects 1 and
// 1.3). Returns the language id.
int32_t StartServerProcess(const ServerStartupEnvironment &environment);

} // namespace korvel
