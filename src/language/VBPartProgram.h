#pragma once

#include "language/VBLibrary.h"

#include <ctime>
#include <optional>
#include <string>

namespace korvel {

class PrinterObject;

// One loaded part program: the procedures of "ModMain.bas" (Main) and "ModSupport.bas" (all the
// others) in the folder of its program information file "partinfo.ini".
class VBPartProgram
{
public:
    // The names of the two module files in the program's folder.
    static constexpr const char *kMainFile = "ModMain.bas";
    static constexpr const char *kSupportFile = "ModSupport.bas";

    VBPartProgram() = default;
    // Releases the library.
    void Terminate();

    const std::string &Name() const { return m_name; }
    VBLibrary &Library() { return m_library; }
    const VBLibrary &Library() const { return m_library; }
    // True after a successful LoadProject.
    bool IsLoaded() const { return m_loaded; }
    // Paths of the two module files of the last LoadProject or SaveProject.
    const std::string &MainPath() const { return m_mainPath; }
    const std::string &SupportPath() const { return m_supportPath; }

    // Loads both modules of the program whose information file is sPif: "ModSupport.bas" first,
    // then "ModMain.bas". A program not written in this language is refused with a message box
    // (sErr stays ""); an unexpected error is shown in a box too (sErr ""). False with sErr =
    // the failing module's path + CR + its error when a module does not load.
    bool LoadProject(const std::string &sPif, std::string &sErr);
    // Writes both module files, each replaced atomically; false with sErr when the program was
    // never loaded or a file cannot be written (the old files are then unchanged).
    bool SaveProject(const std::string &sPif, std::string &sErr);
    // Compiles one more module file into the library. False with sErr = sFile + CR + error.
    bool AddCode(const std::string &sFile, std::string &sErr);
    // Prints the listing: heading, name, date and time, Main; with bFull a new page with every
    // other procedure. now defaults to the current time.
    void PrintProject(bool bFull, PrinterObject &objPrint,
                      std::optional<std::time_t> now = std::nullopt) const;

    // The texts of the two module files as SaveProject writes them.
    std::string MainModuleText() const;
    std::string SupportModuleText() const;

private:
    VBLibrary m_library;
    std::string m_name;
    std::string m_mainPath;
    std::string m_supportPath;
    bool m_loaded = false;
};

// A date and time as "General Date" shows it: "12/13/2026 1:05:09 AM"; the date alone at
// midnight.
std::string FormatGeneralDate(std::time_t time);

} // namespace korvel
