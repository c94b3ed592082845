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

// What the part selection dialog is asked to accept.
struct PartSelectionOptions
{
    bool mustExist = false; // only programs that exist
    bool executableRequired = false; // only programs that can run (compiled or executable)
    bool sourceRequired = false; // only programs with source modules
    bool repositoryOnly = false; // only folders inside the repository
    bool validateName = false; // the name typed is checked by the project store
    std::string title; // the dialog's caption; "" = its own (text 40102)
    int32_t helpId = 0; // the help context of its Help button; 0 = its own (30033)
    bool operator==(const PartSelectionOptions &) const = default;
};

// The answer of the part selection dialog: the folder F and the name N of the program F/N.
struct PartSelection
{
    bool chosen = false; // false: cancelled, nothing chosen
    std::string folder;
    std::string name;
};

// Choice of the reference-frame dialog: how to establish reference frame 16.
enum ReferenceFrameChoice : int16_t {
    kAlignPart = 1,
    kUseFixture = 2,
    kContinueMachine = 3,
};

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

    // The part selection dialog; the defaults below answer as a box nobody answers: cancelled.
    virtual PartSelection SelectPart(const PartSelectionOptions &options);
    // The part-program information dialog for the information file in folder -> accepted.
    virtual bool PartInformation(const std::string &folder, const std::string &informationFile);
    // The utility list -> the chosen entry ("" when none).
    virtual std::string SelectUtility();
    // The application list -> the chosen entry ("" when none).
    virtual std::string SelectApplication();
    // The reference-frame dialog -> a ReferenceFrameChoice (default button: align the part).
    virtual int16_t ChooseReferenceFrame();
    // The About window.
    virtual void ShowAbout();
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
