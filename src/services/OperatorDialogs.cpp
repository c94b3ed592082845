/*
 * Routes every operator question to one process-wide implementation: Dialogs() returns the object
 * passed to InstallOperatorDialogs or, while none is set, a console implementation that prints to
 * standard error and answers at once. DefaultResult turns a message-box style word into the result
 * code of its default button, and the console MessageBox returns that code. The base-class
 * optional dialogs answer as a cancelled or declined box would.
 */
#include "services/OperatorDialogs.h"

#include <cstdio>

namespace korvel {

namespace {

// Not owned here: the caller keeps the object alive until it installs another one or nullptr.
OperatorDialogs *g_installed = nullptr;

ConsoleOperatorDialogs &Console()
{
    // Built on the first call that finds nothing installed, then shared by all later calls.
    static ConsoleOperatorDialogs console;
    return console;
}

} // namespace

int16_t DefaultResult(int16_t style)
{
    // One row per button set, in button order; a 0 fills the slots that the set does not have.
    static const int16_t buttons[6][3] = {
        {kResultOk, 0, 0},
        {kResultOk, kResultCancel, 0},
        {kResultAbort, kResultRetry, kResultIgnore},
        {kResultYes, kResultNo, kResultCancel},
        {kResultYes, kResultNo, 0},
        {kResultRetry, kResultCancel, 0},
    };
    // The low four bits pick the button set, and 6 to 15 fall back to OK only. Example:
    // kYesNoCancel | kQuestion | kDefaultButton2 = 291 gives set 3, count 3 and default bits 256,
    // so index 1 and kResultNo.
    const int set = (style & 15) <= 5 ? (style & 15) : 0;
    const int count = set == 0 ? 1 : (set == 2 || set == 3) ? 3 : 2;
    int index = 0;
    // A default button beyond the set's count falls back to the first button, so kOkOnly |
    // kDefaultButton3 answers kResultOk; both default bits set (768) also gives index 0.
    if ((style & 768) == 256 && count >= 2)
        index = 1;
    else if ((style & 768) == 512 && count == 3)
        index = 2;
    return buttons[set][index];
}

OperatorDialogs &Dialogs()
{
    return g_installed ? *g_installed : Console();
}

void InstallOperatorDialogs(OperatorDialogs *dialogs)
{
    g_installed = dialogs;
}

int16_t ConsoleOperatorDialogs::MessageBox(const std::string &text, int16_t style,
                                           const std::string &title)
{
    // Prints "title: text", or the bare text when the title is empty.
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
    return DefaultResult(style);
}

std::string ConsoleOperatorDialogs::InputBox(const std::string &text, int16_t style,
                                             const std::string &title)
{
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
    // Answers as if the operator accepted the text unchanged; the style is not used.
    return text;
}

std::string ConsoleOperatorDialogs::Keyboard(const std::string &prompt, const std::string &text,
                                             int32_t, int32_t)
{
    std::fprintf(stderr, "%s\n", prompt.c_str());
    // The caller's text comes back unedited, as a cancelled keyboard would return it; caret and
    // language are ignored.
    return text;
}

PartSelection OperatorDialogs::SelectPart(const PartSelectionOptions &)
{
    std::fprintf(stderr, "part selection: nothing chosen\n");
    // A default PartSelection has chosen == false, which means cancelled.
    return {};
}

bool OperatorDialogs::PartInformation(const std::string &, const std::string &informationFile)
{
    std::fprintf(stderr, "part information: %s (not accepted)\n", informationFile.c_str());
    return false;
}

std::string OperatorDialogs::SelectUtility()
{
    return {};
}

std::string OperatorDialogs::SelectApplication()
{
    return {};
}

int16_t OperatorDialogs::ChooseReferenceFrame()
{
    return kAlignPart;
}

void OperatorDialogs::ShowAbout()
{
    std::fprintf(stderr, "KorvelTeacher\n");
}

void ConsoleOperatorDialogs::ShowHelp(const std::string &helpFile, HelpCommand, int32_t contextId)
{
    std::fprintf(stderr, "help: %s (topic %d)\n", helpFile.c_str(), contextId);
}

} // namespace korvel
