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
    // The repository's entries: answered by the dialogs handed over with SetRepositoryDialogs,
    // as the console does until then.
    PartSelection SelectPart(const PartSelectionOptions &options) override;
    bool PartInformation(const std::string &folder, const std::string &informationFile) override;
    std::string SelectUtility() override;
    std::string SelectApplication() override;
    void ShowAbout() override;
};

// The part-program repository dialogs live in a library above this one; it hands its
// implementation of the five entries above over here (nullptr takes it back).
void SetRepositoryDialogs(OperatorDialogs *repository);

// Installs one QtOperatorDialogs for the rest of the process.
void InstallQtOperatorDialogs();

} // namespace korvel
