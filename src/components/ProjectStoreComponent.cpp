/*
 * Creates a new part program on disk. It checks the name, makes the parent folder and the program
 * folder, then writes the two modules, the project file and, when it is missing or the program is
 * a scratch one, the info INI file. Every failure throws a NumberedError with kGeneralError and
 * kSource, whose text is a resource string formatted with the path or the shown name. EntryAt uses
 * lstat, so a link in any of these places is refused rather than followed. All four file places
 * are checked before the first file is written.
 */
#include "components/ProjectStoreComponent.h"

#include "automation/ComponentRegistry.h"
#include "automation/NumberedError.h"
#include "services/AtomicFile.h"
#include "services/IniFile.h"
#include "services/StringRes.h"
#include "services/TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace korvel {

namespace {

constexpr const char *kSource = "ProjectStore.CreateProject";
// Counted in UTF-8 characters (lead bytes), not bytes.
constexpr size_t kMaxNameCharacters = 64;
// Every generated text uses CR LF line ends.
constexpr const char *kLineEnd = "\r\n";

// The kind of what lies at path, links not followed.
enum class Entry { Missing, Folder, Link, Other };

Entry EntryAt(const std::string &path)
{
    struct stat info
    {
    };
    // lstat describes a link itself. Any failure, not only a missing path, reads as Missing.
    if (::lstat(path.c_str(), &info) != 0)
        return Entry::Missing;
    if (S_ISLNK(info.st_mode))
        return Entry::Link;
    return S_ISDIR(info.st_mode) ? Entry::Folder : Entry::Other;
}

[[noreturn]] void Fail(const std::string &description)
{
    throw NumberedError(kGeneralError, kSource, description);
}

// Writes one file of the new program; a link in its place is never followed.
void WriteProgramFile(const std::string &path, const std::string &contents)
{
    // Checked again right before each write, on top of the loop in CreateProject.
    if (EntryAt(path) == Entry::Link || EntryAt(path) == Entry::Folder)
        Fail(GetResStringFormat(44902, path));
    std::string error;
    if (!WriteFileAtomically(path, contents, &error))
        Fail(GetResStringFormat(44903, path, error));
}

// A name as an error message may show it: control characters as "?", at most 80 bytes.
std::string ShownName(const std::string &name)
{
    std::string shown;
    // The cut is by bytes, and "..." is added only when something was cut. A 100-byte name shows
    // its first 80 bytes followed by "...".
    for (char c : name.substr(0, 80))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return name.size() > 80 ? shown + "..." : shown;
}

} // namespace

bool ProjectStoreComponent::ValidatePartName(const std::string &name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Checking UTF-8 validity first lets the byte loops below assume well-formed sequences.
    if (!IsValidUtf8(name))
        return false;
    const char first = name.front(), last = name.back();
    if (first == ' ' || first == '.' || last == ' ' || last == '.')
        return false;
    size_t characters = 0;
    for (unsigned char c : name) {
        // Bytes of 0x80 and above pass here; only ASCII controls, DEL and both slashes are
        // refused.
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
        // Only lead bytes are counted, so "é" (two bytes) counts as one character toward the limit
        // of 64.
        if ((c & 0xC0) != 0x80)
            ++characters;
    }
    // C1 control characters (U+0080 to U+009F) are as unprintable as the others.
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (static_cast<unsigned char>(name[i]) == 0xC2
            && static_cast<unsigned char>(name[i + 1]) >= 0x80
            && static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return false;
    return characters <= kMaxNameCharacters;
}

std::string ProjectStoreComponent::NewMainModule()
{
    // Header, one empty line, then the procedure after two empty lines.
    const char *const lines[] = {"Attribute VB_Name = \"modMain\"",
                                 "Option Explicit",
                                 "",
                                 "",
                                 "",
                                 "Sub Main()",
                                 "    Startup",
                                 "    Shutdown",
                                 "End Sub"};
    std::string text;
    for (const char *line : lines)
        text += std::string(line) + kLineEnd;
    return text;
}

std::string ProjectStoreComponent::NewSupportModule()
{
    return std::string("Attribute VB_Name = \"modSupport\"") + kLineEnd + "Option Explicit"
        + kLineEnd + kLineEnd;
}

std::string ProjectStoreComponent::ProjectFile(const std::string &name)
{
    // ValidatePartName has already refused control characters, so the name cannot break its line.
    return std::string("[Project]") + kLineEnd + "Name=" + name + kLineEnd + "Language=VisualBasic"
        + kLineEnd + "Module=ModMain.bas" + kLineEnd + "Module=ModSupport.bas" + kLineEnd;
}

void ProjectStoreComponent::CreateProject(int32_t ownerWindow, const std::string &folder,
                                          const std::string &name, std::optional<bool> scratch)
{
    (void)ownerWindow; // nothing is asked: failures are raised to the caller
    if (!ValidatePartName(name))
        Fail(GetResStringFormat(44900, ShownName(name)));
    std::string base = folder;
    // Trailing slashes are trimmed, but a lone "/" is kept: "/data//" becomes "/data".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // After the trim, base is empty only when folder was empty.
    if (base.empty())
        Fail(GetResStringFormat(44901, ShownName(name)));

    std::error_code code;
    // create_directories succeeds when the folder already exists. The is_directory check catches a
    // file in the way, which leaves no error code, hence ENOTDIR for the message.
    std::filesystem::create_directories(base, code);
    if (code || !std::filesystem::is_directory(base))
        Fail(GetResStringFormat(44903, base, code ? code.message() : std::strerror(ENOTDIR)));

    // Avoids "//name" when the parent is the root.
    const std::string programFolder = (base == "/" ? base : base + "/") + name;
    switch (EntryAt(programFolder)) {
    case Entry::Missing:
        // EEXIST is tolerated because something may appear between the lstat and mkdir. EntryAt
        // then confirms a real folder.
        if (::mkdir(programFolder.c_str(), 0755) != 0 && errno != EEXIST)
            Fail(GetResStringFormat(44903, programFolder, std::strerror(errno)));
        if (EntryAt(programFolder) != Entry::Folder)
            Fail(GetResStringFormat(44902, programFolder));
        break;
    case Entry::Folder:
        break;
    // A link is refused even when it points at a folder.
    case Entry::Link:
    case Entry::Other:
        Fail(GetResStringFormat(44902, programFolder));
    }

    const std::string mainPath = programFolder + "/ModMain.bas";
    const std::string supportPath = programFolder + "/ModSupport.bas";
    const std::string projectPath = programFolder + "/" + name + ".vbp";
    const std::string infoPath = programFolder + "/partinfo.ini";
    // An unset scratch flag means an ordinary, non-replacing create.
    const bool replace = scratch.value_or(false);
    // Links and folders in the places of the program's files are refused before anything is
    // written, so that a refused program is not left half made.
    for (const std::string &path : {mainPath, supportPath, projectPath, infoPath}) {
        const Entry entry = EntryAt(path);
        if (entry == Entry::Link || entry == Entry::Folder)
            Fail(GetResStringFormat(44902, path));
    }
    // Without scratch, any one of the three program files already present refuses the folder. A
    // lone partinfo.ini does not, because it is kept.
    if (!replace) {
        for (const std::string &path : {mainPath, supportPath, projectPath})
            if (EntryAt(path) != Entry::Missing)
                Fail(GetResStringFormat(44904, programFolder));
    }

    WriteProgramFile(supportPath, NewSupportModule());
    WriteProgramFile(mainPath, NewMainModule());
    WriteProgramFile(projectPath, ProjectFile(name));
    // The information file is only made when missing; the caller's settings there stay.
    if (replace || EntryAt(infoPath) == Entry::Missing) {
        IniDocument info;
        std::string error;
        // Only an unreadable file stops here. A missing file goes on with an empty document, and
        // the two Part values are set before Save writes it back.
        if (info.Load(infoPath, &error) == IniDocument::LoadResult::Unreadable)
            Fail(GetResStringFormat(44903, infoPath, error));
        if (!info.SetValue("Part", "Name", name, &error)
            || !info.SetValue("Part", "Language", "VisualBasic", &error)
            || !info.Save(infoPath, &error))
            Fail(GetResStringFormat(44903, infoPath, error));
    }
}

void RegisterProjectStore()
{
    // The factory makes a new store for each request and hands it out as an AutomationObject.
    ComponentRegistry::Instance().Register(ProjectStoreComponent::kProgId, [] {
        return std::static_pointer_cast<AutomationObject>(
            std::make_shared<ProjectStoreComponent>());
    });
}

} // namespace korvel
