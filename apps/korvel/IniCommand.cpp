// korvel ini: reads and writes initialisation files (partinfo.ini, ...).
#include "Commands.h"

#include "services/IniFile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace korvel::cli {

namespace {

// Implements the ini subcommand. RunIni answers help, takes the action from the first argument,
// requires an exact operand count and then calls one helper per action. The read actions (get,
// sections, keys) load the whole file into an IniDocument through LoadExisting. LoadExisting
// prints its own message for a missing or unreadable file, so those callers only return kNotFound.
// set and copy hand all the file work to WriteIniString and CopyIniFile.
const char *const kIniUsage
    = "usage: korvel ini get FILE SECTION KEY\n"
      "       korvel ini set FILE SECTION KEY VALUE\n"
      "       korvel ini sections FILE\n"
      "       korvel ini keys FILE SECTION\n"
      "       korvel ini copy SOURCE TARGET\n"
      "\n"
      "Reads and writes initialisation files such as a program's partinfo.ini.\n"
      "Section and key names match without regard to letter case.\n"
      "\n"
      "  get       print the value of the key\n"
      "  set       write the value, creating the file, section or key when needed\n"
      "  sections  print the names of the sections, one a line, in file order\n"
      "  keys      print the names of the keys of the section, in file order\n"
      "  copy      write every key of every section of SOURCE into TARGET;\n"
      "            keys of TARGET that SOURCE lacks stay\n"
      "\n"
      "Files are written as UTF-8 with CR LF line ends and replaced atomically;\n"
      "files that are not valid UTF-8 are read as Windows-1252.\n"
      "Exit status: 0 success, 1 file, section or key not found or a failed write,\n"
      "2 usage error.\n";

// Prints the problem together with the full usage text. RunIni returns the result directly as the
// exit status.
int Usage(const char *problem)
{
    return UsageError("ini", problem, kIniUsage);
}

int Fail(const std::string &message)
{
    return Failure("ini", message);
}

// Writes by size with fwrite rather than as a C string, so a value that holds a NUL byte is still
// printed whole.
void PrintLine(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// Loads file into document; false (message printed) when it is missing or unreadable.
bool LoadExisting(const std::string &file, IniDocument &document)
{
    std::string error;
    // Each of the three LoadResult cases returns. Only the Unreadable case has an error text from
    // Load to pass on.
    switch (document.Load(file, &error)) {
    case IniDocument::LoadResult::Loaded:
        return true;
    case IniDocument::LoadResult::Missing:
        Fail("no file '" + file + "'");
        return false;
    case IniDocument::LoadResult::Unreadable:
        Fail(error);
        return false;
    }
    // Reached only for a LoadResult outside the three cases above. It counts as a failure, and no
    // message is printed.
    return false;
}

int Get(const std::string &file, const std::string &section, const std::string &key)
{
    IniDocument document;
    if (!LoadExisting(file, document))
        return kNotFound;
    // The section is checked before the key, so the message says which of the two is absent.
    if (!document.HasSection(section))
        return Fail("no section [" + section + "] in " + file);
    // An empty result means the key is absent. A key that exists with an empty value still prints
    // an empty line and succeeds.
    const auto value = document.Value(section, key);
    if (!value)
        return Fail("no key '" + key + "' in section [" + section + "] of " + file);
    PrintLine(*value);
    return kSuccess;
}

int Set(const std::string &file, const std::string &section, const std::string &key,
        const std::string &value)
{
    std::string error;
    // There is no load first: set must work on a file that does not exist yet, and WriteIniString
    // creates what is needed.
    if (!WriteIniString(file, section, key, value, &error))
        return Fail("cannot write " + file + ": " + error);
    return kSuccess;
}

int Sections(const std::string &file)
{
    IniDocument document;
    if (!LoadExisting(file, document))
        return kNotFound;
    for (const auto &name : document.Sections())
        PrintLine(name);
    return kSuccess;
}

int Keys(const std::string &file, const std::string &section)
{
    IniDocument document;
    if (!LoadExisting(file, document))
        return kNotFound;
    // Without this check an absent section would print nothing and succeed. With it, only an
    // existing section with no keys does that.
    if (!document.HasSection(section))
        return Fail("no section [" + section + "] in " + file);
    for (const auto &name : document.Keys(section))
        PrintLine(name);
    return kSuccess;
}

int Copy(const std::string &source, const std::string &target)
{
    struct stat info = {};
    // errno is read only when stat failed. Other stat failures, such as a permission error, fall
    // through so that CopyIniFile reports its own error.
    if (::stat(source.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return Fail("no file '" + source + "'");
    std::string error;
    if (!CopyIniFile(source, target, &error))
        return Fail("cannot copy " + source + " to " + target + ": " + error);
    return kSuccess;
}

} // namespace

int RunIni(const std::vector<std::string> &args)
{
    if (WantsHelp(args)) {
        std::fputs(kIniUsage, stdout);
        return kSuccess;
    }
    if (args.empty())
        return Usage("missing action");
    const std::string &action = args[0];
    // args is not empty here, so this cannot underflow. For "get f s k", operands is 3.
    const size_t operands = args.size() - 1;
    // Requires an exact count. Extra operands are a usage error, so "get f s k x" (4 operands) is
    // rejected.
    auto expect = [&](size_t count) {
        return operands == count;
    };
    if (action == "get")
        return expect(3) ? Get(args[1], args[2], args[3]) : Usage("get needs FILE SECTION KEY");
    if (action == "set")
        return expect(4) ? Set(args[1], args[2], args[3], args[4])
                         : Usage("set needs FILE SECTION KEY VALUE");
    if (action == "sections")
        return expect(1) ? Sections(args[1]) : Usage("sections needs FILE");
    if (action == "keys")
        return expect(2) ? Keys(args[1], args[2]) : Usage("keys needs FILE SECTION");
    if (action == "copy")
        return expect(2) ? Copy(args[1], args[2]) : Usage("copy needs SOURCE TARGET");
    // The pointer from c_str stays valid because the temporary string lives until Usage returns.
    return Usage(("unknown action '" + action + "'").c_str());
}

} // namespace korvel::cli
