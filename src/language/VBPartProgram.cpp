/*
 * Loads, saves, extends and prints a part program whose procedures live in two module files in the
 * folder of its information file. LoadProject reads the language and name from that file, then
 * compiles the support module and then the main module into one library. SaveProject rebuilds both
 * module texts from that library, splitting procedures by whether they are named Main. m_loaded is
 * set only by a full successful load, and SaveProject refuses to run without it. PrintProject
 * prints a heading, Main and, in full mode, the other procedures, dated by FormatGeneralDate.
 */
#include "language/VBPartProgram.h"

#include "automation/NumberedError.h"
#include "automation/Printer.h"
#include "automation/TextUtil.h"
#include "language/ModuleText.h"
#include "language/VBScan.h"
#include "services/AtomicFile.h"
#include "services/CommonTexts.h"
#include "services/ErrorReport.h"
#include "services/FileUtil.h"
#include "services/IniFile.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

#include <cstdio>
#include <ctime>

namespace korvel {

namespace {

constexpr int32_t kTextNotThisLanguage = 44383;
constexpr int32_t kTextListingHeading = 44267;

// The folder of the information file; "." when the path names no folder.
std::string ProgramFolderOf(const std::string &pif)
{
    // Only '/' is looked for, so "partinfo.ini" alone gives "." and the modules become
    // "./ModMain.bas" and "./ModSupport.bas".
    if (pif.find('/') == std::string::npos)
        return ".";
    return FileFolder(pif);
}

bool IsMain(const VBProcedure &procedure)
{
    // The name is compared without case, so "main", "Main" and "MAIN" all count as the main
    // procedure.
    return EqualsNoCase(procedure.Name(), "MAIN");
}

std::string ModuleHeader(const char *moduleName)
{
    std::string text;
    // Every generated module starts with this name attribute, Option Explicit and a blank line;
    // procedures are appended after it.
    AppendModuleLine(text, std::string("Attribute VB_Name = \"") + moduleName + "\"");
    AppendModuleLine(text, "Option Explicit");
    AppendModuleLine(text, "");
    return text;
}

} // namespace

void VBPartProgram::Terminate()
{
    m_library.Clear();
    m_loaded = false;
}

bool VBPartProgram::LoadProject(const std::string &sPif, std::string &sErr)
{
    sErr.clear();
    // Cleared first, so any failed or refused load leaves the program unsavable even after an
    // earlier successful load.
    m_loaded = false;
    try {
        if (ReadIniString(sPif, "Part", "Language") != "VisualBasic") {
            Dialogs().MessageBox(GetResString(kTextNotThisLanguage), kOkOnly,
                                 GetResString(kTextNoticeTitle));
            return false;
        }
        // The library is emptied only after the language check passes, so a refused file leaves
        // the old procedures in place.
        m_library.Clear();
        m_name = ReadIniString(sPif, "Part", "Name");
        const std::string folder = ProgramFolderOf(sPif);
        m_mainPath = folder + "/" + kMainFile;
        m_supportPath = folder + "/" + kSupportFile;

        VBScan scan;
        scan.Initialize();
        // Support first, so that every procedure exists before Main is compiled.
        for (const std::string *path : {&m_supportPath, &m_mainPath}) {
            std::string error;
            if (!m_library.LoadModule(*path, scan, error)) {
                // For example "dir/ModSupport.bas\r" followed by the module's error, naming the
                // first module that failed.
                sErr = *path + "\r" + error;
                return false;
            }
        }
        m_loaded = true;
        return true;
    } catch (const NumberedError &error) {
        // Exceptions end in a message box and sErr stays empty; m_loaded is still false.
        Dialogs().MessageBox(error.Description(), kInformation, "Error at " + error.Source());
    } catch (const std::exception &error) {
        Dialogs().MessageBox(error.what(), kInformation, "Error at VBPartProgram.LoadProject");
    }
    return false;
}

std::string VBPartProgram::MainModuleText() const
{
    std::string text = ModuleHeader("modMain");
    for (const VBProcedureRef &procedure : m_library.Procedures())
        if (IsMain(*procedure)) {
            procedure->Save(text);
            // Only the first Main-named procedure goes into the main module, while the support
            // module leaves out every Main-named one.
            break;
        }
    return text;
}

std::string VBPartProgram::SupportModuleText() const
{
    std::string text = ModuleHeader("modSupport");
    for (const VBProcedureRef &procedure : m_library.Procedures())
        if (!IsMain(*procedure))
            procedure->Save(text);
    return text;
}

bool VBPartProgram::SaveProject(const std::string &sPif, std::string &sErr)
{
    sErr.clear();
    if (!m_loaded) {
        sErr = "Can not save a project that has not been loaded.";
        return false;
    }
    // Paths come from the sPif given here, so saving with another information file writes into
    // that folder; m_mainPath and m_supportPath change only when both writes succeed.
    m_name = ReadIniString(sPif, "Part", "Name");
    const std::string folder = ProgramFolderOf(sPif);
    const std::string mainPath = folder + "/" + kMainFile;
    const std::string supportPath = folder + "/" + kSupportFile;
    const std::string mainText = MainModuleText();
    const std::string supportText = SupportModuleText();

    FolderLock lock(mainPath);
    // Each file is replaced atomically. The program is both files together, so when the
    // second cannot be written the first is put back as it was.
    std::string oldSupport;
    // The old support text is captured before it is overwritten so it can be restored if the main
    // write fails; if the file was missing, the new one is deleted instead.
    const FileRead oldSupportState = ReadFileContents(supportPath, oldSupport);
    std::string reason;
    if (!WriteFileAtomically(supportPath, supportText, &reason)) {
        sErr = "Error at VBPartProgram.SaveProject,  " + supportPath + ": " + reason;
        return false;
    }
    if (!WriteFileAtomically(mainPath, mainText, &reason)) {
        sErr = "Error at VBPartProgram.SaveProject,  " + mainPath + ": " + reason;
        bool restored = false;
        if (oldSupportState == FileRead::Read)
            restored = WriteFileAtomically(supportPath, oldSupport);
        else if (oldSupportState == FileRead::Missing)
            restored = std::remove(supportPath.c_str()) == 0;
        // Any other read state, or a failed restore, leaves the new support file on disk, and sErr
        // says so.
        if (!restored)
            sErr += "\r" + supportPath + " has already been written.";
        return false;
    }
    m_mainPath = mainPath;
    m_supportPath = supportPath;
    return true;
}

bool VBPartProgram::AddCode(const std::string &sFile, std::string &sErr)
{
    sErr.clear();
    try {
        VBScan scan;
        scan.Initialize();
        std::string error;
        // The module is merged into the existing library without clearing it; m_loaded is not
        // touched.
        if (!m_library.LoadModule(sFile, scan, error)) {
            sErr = sFile + "\r" + error;
            return false;
        }
        return true;
    } catch (const NumberedError &error) {
        ShowErrorReport(error);
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
    return false;
}

void VBPartProgram::PrintProject(bool bFull, PrinterObject &objPrint,
                                 std::optional<std::time_t> now) const
{
    objPrint.SetFontName("Courier New");
    objPrint.SetFontSize(12);
    objPrint.PrintLine(" ");
    objPrint.PrintLine(" ");
    objPrint.PrintLine("    " + GetResString(kTextListingHeading));
    objPrint.PrintLine("    " + m_name);
    // A caller can pass now to fix the printed date; otherwise the current time is used.
    objPrint.PrintLine("    " + FormatGeneralDate(now ? *now : std::time(nullptr)));
    objPrint.PrintLine(" ");
    objPrint.PrintLine(" ");

    const auto &procedures = m_library.Procedures();
    for (const VBProcedureRef &procedure : procedures)
        if (IsMain(*procedure)) {
            procedure->PrintListing(objPrint);
            break;
        }
    if (bFull) {
        objPrint.NewPage();
        objPrint.PrintLine(" ");
        objPrint.PrintLine(" ");
        for (size_t i = 0; i < procedures.size(); ++i) {
            if (IsMain(*procedures[i]))
                continue;
            procedures[i]->PrintListing(objPrint);
            // Two blank lines follow each printed procedure except one at the very end of the
            // list.
            if (i + 1 < procedures.size()) {
                objPrint.PrintLine(" ");
                objPrint.PrintLine(" ");
            }
        }
    }
    objPrint.EndDoc();
}

std::string FormatGeneralDate(std::time_t time)
{
    std::tm local {};
    // The date and time are broken down in the local time zone.
    localtime_r(&time, &local);
    char text[64];
    int length = std::snprintf(text, sizeof text, "%d/%d/%d", local.tm_mon + 1, local.tm_mday,
                               local.tm_year + 1900);
    // At exactly midnight only the date is printed. For example, 13:05:09 gives hour 1 and
    // "1:05:09 PM", and 00:30:00 gives "12:30:00 AM".
    if (local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0) {
        const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
        std::snprintf(text + length, sizeof text - static_cast<size_t>(length), " %d:%02d:%02d %s",
                      hour, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
    }
    return text;
}

} // namespace korvel
