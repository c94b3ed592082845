/*
 * Keeps one process-wide help file path, chosen by SelectHelpFile or set directly. The Show
 * functions pass that path, a command and a topic number to Dialogs(). They do nothing while no
 * file is chosen.
 */
#include "services/Help.h"

#include "automation/TextUtil.h"
#include "services/Contain.h"
#include "services/FileUtil.h"
#include "services/OperatorDialogs.h"
#include "services/Settings.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

// Shared by every function here; nothing shown guards concurrent access.
std::string g_helpFile;

void Show(HelpCommand command, int32_t contextId)
{
    if (!g_helpFile.empty())
        Dialogs().ShowHelp(g_helpFile, command, contextId);
}

} // namespace

bool SelectHelpFile(int32_t language, const std::string &baseName)
{
    bool found = false;
    Contained("SelectHelpFile", [&] {
        const std::string code = LanguageCode(language);
        const std::string folders[2] = {ProgramFolder(), BinDirectory()};
        // Extension is the outer loop, language the middle and folder the inner. So every ".html"
        // candidate, in both languages and both folders, is tried before any ".txt".
        for (const char *extension : {".html", ".txt"}) {
            for (const std::string &lang : {code, std::string("ENU")}) {
                for (const auto &folder : folders) {
                    const std::string candidate = CombinePath(folder, baseName + lang + extension);
                    if (FileExists(candidate)) {
                        g_helpFile = candidate;
                        found = true;
                        // Returns from the lambda only, which ends all three loops at the first
                        // existing file.
                        return;
                    }
                }
            }
        }
    });
    return found;
}

std::string HelpFile()
{
    return g_helpFile;
}

void SetHelpFile(const std::string &file)
{
    g_helpFile = file;
}

bool IsHtmlHelp()
{
    // Decided from the name's ending alone; the file's content is not looked at.
    return EndsWithNoCase(g_helpFile, ".html");
}

void ShowHelpContext(int32_t contextId)
{
    Show(HelpCommand::Context, contextId);
}

void ShowHelpContents()
{
    Show(HelpCommand::Contents, 0);
}

void ShowHelpSearch()
{
    // The search page of an HTML help opens at its topic 902.
    Show(HelpCommand::Search, IsHtmlHelp() ? 902 : 0);
}

void ShowHelpOnHelp()
{
    // As with the search, only HTML help gets a topic number; a text help gets 0.
    Show(HelpCommand::HelpOnHelp, IsHtmlHelp() ? 900 : 0);
}

} // namespace korvel
