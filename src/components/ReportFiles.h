#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace korvel {

// The files the report engine writes: report and log files (a new file per run, named from the
// program and the start time) and the CSV file of results (one file that grows by a row per
// characteristic). Every file is written atomically; a name made from outside text never
// leaves its folder.

// A file name made of text: characters that a name cannot safely hold ("/", "\", control
// characters, quotes, wildcards, ...) become "_", blanks and dots at both ends go, at most 64
// characters are kept. The fallback when nothing is left.
std::string SafeFileName(const std::string &text, const std::string &fallback);
// SafeFileName(program) + "_" + date (yyyymmdd) + "_" + time (hhmmss).
std::string DatedBaseName(const std::string &program, const std::tm &time);

// Creates the folder and its parents when missing; false with the reason in error.
bool EnsureFolder(const std::string &folder, std::string *error);

// Writes contents into a new file folder/baseName + extension; when that name is taken,
// "_2", "_3", ... are added to the base name. An existing file is never replaced, nor is a
// link followed. path receives the file written; false with the reason in error.
bool WriteNewReportFile(const std::string &folder, const std::string &baseName,
                        const std::string &extension, const std::string &contents,
                        std::string &path, std::string *error);

// One CSV field, quoted when it holds a comma, a quote, a line break or blanks at its ends.
std::string CsvField(const std::string &text);
// The fields joined by commas (no line end).
std::string CsvRecord(const std::vector<std::string> &fields);
// The records of CSV text (quoted line breaks stay inside their record), without line ends.
// A last record without a line end counts; empty lines do not.
std::vector<std::string> SplitCsvRecords(const std::string &text);

enum class CsvAppend {
    Written, // records appended (and the oldest dropped when over the limit)
    Foreign, // the file exists but does not begin with the header: left unchanged
    Failed, // could not be read or written: left unchanged, reason in error
};
// Appends records to the CSV file at path, creating it with the header line when missing.
// With maxRecords > 0, only the newest maxRecords records (header not counted) are kept.
// A symbolic link at path is refused (Failed).
CsvAppend AppendCsvRecords(const std::string &path, const std::string &header,
                           const std::vector<std::string> &records, int32_t maxRecords,
                           std::string *error);

} // namespace korvel
