/*
 * Reads and writes a part program's partinfo.ini. The path helpers derive the file and its folder
 * from one another. Each writer turns the failure text of the file helpers into a NumberedError
 * that names the file.
 */
#include "server/ProgramInformation.h"

#include "automation/NumberedError.h"
#include "server/ScratchFolder.h"
#include "services/AtomicFile.h"
#include "services/FileUtil.h"
#include "services/IniFile.h"

namespace korvel {

std::string InformationFileOf(const std::string &folder, const std::string &name)
{
    // Following the header's folder/name/partinfo.ini, folder "/parts" and name "Clamp" give
    // "/parts/Clamp/partinfo.ini".
    return CombinePath(CombinePath(folder, name), kInformationFileName);
}

std::string InformationFolderWithSeparator(const std::string &informationFile)
{
    // Only "/" is searched: "/parts/Clamp/partinfo.ini" gives "/parts/Clamp/", while
    // "partinfo.ini" gives an empty folder.
    const size_t slash = informationFile.rfind('/');
    return slash == std::string::npos ? std::string() : informationFile.substr(0, slash + 1);
}

std::string InformationFolder(const std::string &informationFile)
{
    return FileFolder(informationFile);
}

std::string ReadPartName(const std::string &informationFile)
{
    return ReadIniString(informationFile, "Part", "Name");
}

void WriteScratchInformationFile(const std::string &informationFile, const std::string &name)
{
    // CR LF line ends throughout; the whole file is replaced, so any other keys are dropped.
    const std::string contents = "[Part]\r\nName=" + name + "\r\nLanguage=VisualBasic\r\n";
    std::string error;
    if (!WriteFileAtomically(informationFile, contents, &error))
        throw NumberedError(kGeneralError, "WriteScratchInformationFile",
                            "The program information file " + informationFile
                                + " could not be written: " + error);
    // Reached only after the write succeeded, since a failure throws first; the folder is then
    // marked as scratch.
    MarkScratchFolder(InformationFolder(informationFile));
}

void WriteInformationValue(const std::string &informationFile, const std::string &section,
                           const std::string &key, const std::string &value)
{
    std::string error;
    if (!WriteIniString(informationFile, section, key, value, &error))
        throw NumberedError(kGeneralError, "WriteIniString",
                            "The program information file " + informationFile
                                + " could not be written: " + error);
}

void CopyInformationFile(const std::string &source, const std::string &target)
{
    std::string error;
    if (!CopyIniFile(source, target, &error))
        throw NumberedError(kGeneralError, "CopyIniFile",
                            "The program information file " + source + " could not be copied to "
                                + target + ": " + error);
}

} // namespace korvel
