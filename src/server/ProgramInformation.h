#pragma once

#include <string>

namespace korvel {

// The program information file of a part-program folder, "partinfo.ini".
constexpr const char *kInformationFileName = "partinfo.ini";
// The name of the scratch program that measuring and "NEW" teach into.
constexpr const char *kScratchProgramName = "QuickTeach";

// folder/name/partinfo.ini: the information file of program name in folder.
std::string InformationFileOf(const std::string &folder, const std::string &name);

// The folder part of an information file, up to and including its last "/" ("" without one).
std::string InformationFolderWithSeparator(const std::string &informationFile);
// The same without the last "/".
std::string InformationFolder(const std::string &informationFile);

// Part/Name of the information file ("" when missing).
std::string ReadPartName(const std::string &informationFile);

// Replaces the whole file with the three lines "[Part]", "Name=" + name and
// "Language=VisualBasic", each ended by CR LF. Raises NumberedError 5000 when it cannot be
// written (the old file is then untouched).
void WriteScratchInformationFile(const std::string &informationFile, const std::string &name);

// Writes one key of an information file; raises NumberedError 5000 when it cannot.
void WriteInformationValue(const std::string &informationFile, const std::string &section,
                           const std::string &key, const std::string &value);

// Copies every key of every section of source into target (nothing when source does not
// exist); raises NumberedError 5000 when a file cannot be read or written.
void CopyInformationFile(const std::string &source, const std::string &target);

} // namespace korvel
