#pragma once

#include "services/OperatorDialogs.h"

namespace korvel {

// The operator-dialog seam answered by the real dialogs: the message box, the input box, the
// on-screen keyboard, and help opened in the desktop's browser. Questions this library has no
// dialog for are answered as the console does. The programs install it at start-up.
class QtOperatorDialogs : public ConsoleOperatorDialogs
{
public:
    int16_t MessageBox(const std::string &text, int16_t style, const std::string &title) override;
    std::string InputBox(const std::string &text, int16_t style, const std::string &title) override;
    std::string Keyboard(const std::string &prompt, const std::string &text, int32_t startPosition,
                         int32_t language) override;
    void ShowHelp(const std::string &helpFile, HelpCommand command, int32_t contextId) override;
    int16_t ChooseReferenceFrame() override;
};

// Installs one QtOperatorDialogs for the rest of the process.
void InstallQtOperatorDialogs();

} // namespace korvel
