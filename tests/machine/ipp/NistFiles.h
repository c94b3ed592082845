#pragma once

// Reading the conformance transcripts: command files (.prg), response files (.res) and the
// logs of a client and a server talking. In .prg and .res a line "\\" separates messages and
// the file ends with lines ":".

#include <filesystem>
#include <string>
#include <vector>

namespace korvel::ipp::test {

// The folder of the transcripts, or an empty path when it is not there.
std::filesystem::path NistDir();
// The files of that folder with the extension (".prg"), in name order.
std::vector<std::filesystem::path> NistFiles(const std::string &extension);
// The message lines of a .prg or .res file, without separators, end markers and line ends.
std::vector<std::string> TranscriptLines(const std::filesystem::path &file);
// The lines a log says were sent ("Sent: ") or received ("received: "), in order.
std::vector<std::string> LogLines(const std::filesystem::path &file, const std::string &marker);

} // namespace korvel::ipp::test
