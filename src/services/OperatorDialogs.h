#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// Style word of a message box: buttons + icon + default button.
enum MessageBoxStyle : int16_t {
    kOkOnly = 0,
    kOkCancel = 1,
    kAbortRetryIgnore = 2,
    kYesNoCancel = 3,
    kYesNo = 4,
    kRetryCancel = 5,
    kCritical = 16,
    kQuestion = 32,
    kExclamation = 48,
    kInformation = 64,
    kDefaultButton2 = 256,
    kDefaultButton3 = 512,
};

// Result code of a message box.
enum MessageBoxResult : int16_t {
    kResultOk = 1,
    kResultCancel = 2,
    kResultAbort = 3,
    kResultRetry = 4,
    kResultIgnore = 5,
    kResultYes = 6,
    kResultNo = 7,
};

// The result of the default button of a style word: what a box answers when nobody is there.
int16_t DefaultResult(int16_t style);

enum class HelpCommand { Context, Contents, Search, HelpOnHelp };

// Every modal question to the operator goes through the installed implementation of this
// interface: the Qt dialogs in the programs, a console one in the command-line tool, a scripted
// one in tests. Later dialogs (part selection, part information, ...) join it as they come.
class OperatorDialogs
{
public:
    virtual ~OperatorDialogs() = default;

    // The message box: text, style word, title -> result code 1 to 7.
    virtual int16_t MessageBox(const std::string &text, int16_t style, const std::string &title)
        = 0;
    // The input box: the text shown for editing -> the resulting text.
    virtual std::string InputBox(const std::string &text, int16_t style, const std::string &title)
        = 0;
    // The on-screen keyboard: prompt, caller's text, caret start (-1 = end) -> edited text, or
    // the caller's text when cancelled.
    virtual std::string Keyboard(const std::string &prompt, const std::string &text,
                                 int32_t startPosition, int32_t language)
        = 0;
    // Opens the help file at a topic (Context), its contents, its search or help on help.
    virtual void ShowHelp(const std::string &helpFile, HelpCommand command, int32_t contextId) = 0;
};

// The installed implementation; a console implementation (texts to standard error, the
// default button as answer) until one is installed. Install(nullptr) restores the console one.
OperatorDialogs &Dialogs();
void InstallOperatorDialogs(OperatorDialogs *dialogs);

// Answers every question on standard error with the default button; help is printed as a path.
class ConsoleOperatorDialogs : public OperatorDialogs
{
public:
    int16_t MessageBox(const std::string &text, int16_t style, const std::string &title) override;
    std::string InputBox(const std::string &text, int16_t style, const std::string &title) override;
    std::string Keyboard(const std::string &prompt, const std::string &text, int32_t startPosition,
                         int32_t language) override;
    void ShowHelp(const std::string &helpFile, HelpCommand command, int32_t contextId) override;
};

} // namespace korvel
