/*
 * Answers the operator-dialog calls with Qt dialogs. Message and input boxes go through
 * ShowMessageBox and ShowInputBox, the keyboard and reference-frame dialogs are built fresh on the
 * stack for each call, and help opens through the desktop's URL handler. The five repository
 * entries go to the pointer set by SetRepositoryDialogs, or to the console base class while that
 * pointer is null.
 */
#include "dialogs/QtOperatorDialogs.h"

#include "dialogs/FormKeyboard.h"
#include "dialogs/FormNoRef16.h"
#include "dialogs/modMessageBox.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace korvel {

namespace {

// An empty title becomes std::nullopt, so the boxes are told that no title was given.
std::optional<std::string> TitleOrDefault(const std::string &title)
{
    if (title.empty())
        return std::nullopt;
    return title;
}

// Not owned: nothing here deletes it, so the registered object must outlive its registration.
OperatorDialogs *g_repository = nullptr;

} // namespace

int16_t QtOperatorDialogs::MessageBox(const std::string &text, int16_t style,
                                      const std::string &title)
{
    return ShowMessageBox(text, style, TitleOrDefault(title));
}

std::string QtOperatorDialogs::InputBox(const std::string &text, int16_t style,
                                        const std::string &title)
{
    return ShowInputBox(text, style, TitleOrDefault(title));
}

std::string QtOperatorDialogs::Keyboard(const std::string &prompt, const std::string &text,
                                        int32_t startPosition, int32_t language)
{
    FormKeyboard keyboard;
    keyboard.SetLanguage(language);
    return keyboard.InputString(prompt, text, startPosition);
}

void QtOperatorDialogs::ShowHelp(const std::string &helpFile, HelpCommand command,
                                 int32_t contextId)
{
    // A contextId of 1200 on help.html opens help.html#1200. A zero id, or any file that is not
    // .html, opens the file as it is.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(helpFile));
    // HTML help pages mark their topics with anchors named after the topic number.
    if (contextId != 0 && url.path().endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        url.setFragment(QString::number(contextId));
    QDesktopServices::openUrl(url);
}

int16_t QtOperatorDialogs::ChooseReferenceFrame()
{
    FormNoRef16 dialog;
    return dialog.DisplayForm();
}

PartSelection QtOperatorDialogs::SelectPart(const PartSelectionOptions &options)
{
    return g_repository ? g_repository->SelectPart(options)
                        : ConsoleOperatorDialogs::SelectPart(options);
}

bool QtOperatorDialogs::PartInformation(const std::string &folder,
                                        const std::string &informationFile)
{
    return g_repository ? g_repository->PartInformation(folder, informationFile)
                        : ConsoleOperatorDialogs::PartInformation(folder, informationFile);
}

std::string QtOperatorDialogs::SelectUtility()
{
    return g_repository ? g_repository->SelectUtility() : ConsoleOperatorDialogs::SelectUtility();
}

std::string QtOperatorDialogs::SelectApplication()
{
    return g_repository ? g_repository->SelectApplication()
                        : ConsoleOperatorDialogs::SelectApplication();
}

void QtOperatorDialogs::ShowAbout()
{
    if (g_repository)
        g_repository->ShowAbout();
    else
        ConsoleOperatorDialogs::ShowAbout();
}

void SetRepositoryDialogs(OperatorDialogs *repository)
{
    g_repository = repository;
}

void InstallQtOperatorDialogs()
{
    // A function-local static, built on the first call; later calls install the same object again.
    static QtOperatorDialogs dialogs;
    InstallOperatorDialogs(&dialogs);
}

} // namespace korvel
