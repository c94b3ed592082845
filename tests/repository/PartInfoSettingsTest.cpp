/*
 * Tests a part's information settings kept in partinfo.ini. It covers the parsers for numbers, log
 * mode and CSV completeness, and the defaults Read keeps for values that are missing or out of
 * range. It also checks that Write changes only its own keys, reports a failure while leaving the
 * file as it was, and flattens text with line breaks onto one line. The files are made in a
 * temporary folder and read back with the IniFile helpers.
 */
#include "repository/PartInfoSettings.h"
#include "services/AtomicFile.h"
#include "services/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace korvel {
namespace {

// Only the trimmed text before the first bar counts, and it must be a whole number that fits
// int16. So "|2" (nothing before the bar), "two", "2.5" and "99999" (above 32767) all give the
// default 7, while "-1" and "+1" are accepted.
TEST(PartInfoSettingsTest, NumbersAreTheTextBeforeTheBarOrTheDefault)
{
    struct Row
    {
        const char *value;
        int16_t expected;
    };
    for (const Row row :
         {Row {"2", 2}, Row {" 3 ", 3}, Row {"2|comment", 2}, Row {"|2", 7}, Row {"", 7},
          Row {"two", 7}, Row {"2.5", 7}, Row {"-1", -1}, Row {"99999", 7}, Row {"+1", 1}}) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(ReadInformationNumber(row.value, 7), row.expected);
    }
}

// Only an empty value, "0", "no" or "false" means Partial. Case does not matter, and text after a
// bar or spaces around the value are ignored. Anything else, even "partial?" or "-1", reads as
// Full.
TEST(PartInfoSettingsTest, LogModeIsFullUnlessPlainlySaidOtherwise)
{
    for (const char *full : {"true", "TRUE", "1", "yes", "partial?", "-1"})
        EXPECT_TRUE(ReadLogMode(full)) << full;
    for (const char *partial : {"", "0", "no", "No", "false", "FALSE|x", "  false "})
        EXPECT_FALSE(ReadLogMode(partial)) << partial;
}

TEST(PartInfoSettingsTest, CsvNormalNeedsAFileName)
{
    // Status 0 needs no file. Status 1 needs a file name that is not blank, so "   " counts as
    // missing.
    EXPECT_TRUE(CsvComplete(0, ""));
    EXPECT_TRUE(CsvComplete(1, "out.csv"));
    EXPECT_FALSE(CsvComplete(1, ""));
    EXPECT_FALSE(CsvComplete(1, "   "));
}

TEST(PartInfoSettingsTest, ReadTakesTheFileAndKeepsDefaultsForWhatItLacks)
{
    test::TempDir dir;
    const std::string file
        = dir.Write("p/partinfo.ini",
                    "[Part]\r\nName=Flange\r\nSerialNumber=S-1\r\n"
                    "[Report]\r\nReportStatus=3\r\nReportFile=C:\\out\\rep.txt\r\n"
                    "LogStatus=2|x\r\nLogMode=no\r\nLogFile=/data/log\r\n"
                    "CSVStatus=1\r\nCSVFile=values.csv\r\n");
    // Read takes Name but leaves serialNumber empty even though the file has S-1. "2|x" reads as
    // 2, and a missing PrintMode gives 1. ReportFile is taken as a folder, so "rep.txt" with its
    // extension is dropped.
    const PartInfoSettings read = PartInfoSettings::Read(file);
    EXPECT_EQ(read.name, "Flange");
    EXPECT_EQ(read.serialNumber, "") << "the serial number box starts empty";
    EXPECT_EQ(read.reportStatus, 3);
    EXPECT_EQ(read.printMode, 1) << "no PrintMode: print";
    EXPECT_EQ(read.reportFile, "") << "a file name with an extension is no folder";
    EXPECT_EQ(read.logStatus, 2);
    EXPECT_FALSE(read.logMode);
    EXPECT_EQ(read.logFile, "/data/log");
    EXPECT_EQ(read.csvStatus, 1);
    EXPECT_EQ(read.csvFile, "values.csv");

    // A file that does not exist gives the defaults: report status 1, log and CSV status 0, and
    // Partial log mode.
    const PartInfoSettings missing = PartInfoSettings::Read(dir.File("none/partinfo.ini"));
    EXPECT_EQ(missing.reportStatus, 1);
    EXPECT_EQ(missing.logStatus, 0);
    EXPECT_FALSE(missing.logMode) << "no LogMode reads as an empty one: Partial";
    const PartInfoSettings noMode
        = PartInfoSettings::Read(dir.Write("r/partinfo.ini", "[Report]\r\nLogStatus=1\r\n"));
    EXPECT_FALSE(noMode.logMode) << "confirming the dialog must not switch it to Full";
    EXPECT_EQ(missing.csvStatus, 0);

    // A report status of 9 falls back to 1, and a log status of -1 and a CSV status of 2 fall back
    // to 0. These are the same defaults a missing file gets.
    const std::string odd = dir.Write(
        "q/partinfo.ini", "[Report]\r\nReportStatus=9\r\nLogStatus=-1\r\nCSVStatus=2\r\n");
    const PartInfoSettings outOfRange = PartInfoSettings::Read(odd);
    EXPECT_EQ(outOfRange.reportStatus, 1);
    EXPECT_EQ(outOfRange.logStatus, 0);
    EXPECT_EQ(outOfRange.csvStatus, 0);
}

TEST(PartInfoSettingsTest, WriteStoresEveryValueAndLeavesOtherKeysAlone)
{
    test::TempDir dir;
    const std::string file
        = dir.Write("p/partinfo.ini",
                    "; made by hand\r\n[Part]\r\nName=Flange\r\nLibraryName=Old\r\n"
                    "SerialNumber=S-1\r\n[Report]\r\nCSVMaxRecord=500\r\n"
                    "DefaultPrinter=Lab\r\n");
    PartInfoSettings settings = PartInfoSettings::Read(file);
    settings.reportStatus = 2;
    settings.printMode = 0;
    settings.reportFile = "/data/reports";
    settings.logStatus = 1;
    settings.logMode = false;
    settings.csvStatus = 1;
    settings.csvFile = "flange.csv";
    // Read left serialNumber empty, so writing it clears SerialNumber in the file. LogFile was
    // never set, so it is written empty, and LibraryName is cleared too. Graphics is written as
    // "true" although no field was set for it.
    ASSERT_TRUE(settings.Write(file));
    const auto value = [&](const char *section, const char *key) {
        return ReadIniString(file, section, key);
    };
    EXPECT_EQ(value("Report", "Graphics"), "true");
    EXPECT_EQ(value("Report", "ReportStatus"), "2");
    EXPECT_EQ(value("Report", "PrintMode"), "0");
    EXPECT_EQ(value("Report", "ReportFile"), "/data/reports");
    EXPECT_EQ(value("Report", "LogStatus"), "1");
    EXPECT_EQ(value("Report", "LogMode"), "false");
    EXPECT_EQ(value("Report", "LogFile"), "");
    EXPECT_EQ(value("Report", "CSVStatus"), "1");
    EXPECT_EQ(value("Report", "CSVFile"), "flange.csv");
    EXPECT_EQ(value("Part", "LibraryName"), "");
    EXPECT_EQ(value("Part", "SerialNumber"), "") << "an empty box clears the serial number";
    EXPECT_EQ(value("Report", "CSVMaxRecord"), "500");
    EXPECT_EQ(value("Report", "DefaultPrinter"), "Lab");
    EXPECT_EQ(value("Part", "Name"), "Flange");
    std::vector<std::string> keys;
    ReadIniKeys(file, "Report", keys);
    // Keys already in [Report] keep their places at the front. The keys Write adds come after
    // them, in the order Write stores them.
    EXPECT_EQ(keys,
              (std::vector<std::string> {"CSVMaxRecord", "DefaultPrinter", "Graphics",
                                         "ReportStatus", "PrintMode", "ReportFile", "LogStatus",
                                         "LogMode", "LogFile", "CSVStatus", "CSVFile"}));
}

TEST(PartInfoSettingsTest, AFailedWriteIsReported)
{
    test::TempDir dir;
    const std::string file = dir.Write("p/partinfo.ini", "[Part]\r\nName=P\r\n");
    std::string error;
    // A path that runs through the existing file as if it were a folder cannot be written. Write
    // returns false with a message, and the real file keeps its exact bytes.
    EXPECT_FALSE(PartInfoSettings {}.Write(dir.File("p/partinfo.ini/inside"), &error));
    EXPECT_FALSE(error.empty());
    std::string text;
    ASSERT_TRUE(ReadWholeFile(file, text));
    EXPECT_EQ(text, "[Part]\r\nName=P\r\n");
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// All values go in one replace: a value that cannot be written leaves the file as it was, and
// a serial number pasted with a line break is kept on its line.
TEST(PartInfoSettingsTest, WriteIsAllOrNothingAndOneLineFieldsStayOnTheirLine)
{
    test::TempDir dir;
    const std::string before = "[Part]\r\nName=Flange\r\nSerialNumber=OLD\r\n"
                               "[Report]\r\nReportStatus=1\r\n";
    const std::string file = dir.Write("p/partinfo.ini", before);
    PartInfoSettings settings = PartInfoSettings::Read(file);
    settings.reportStatus = 3;
    // A trailing line break is dropped ("SN-12"), while the break inside "/data/\nlogs" becomes a
    // space.
    settings.serialNumber = "SN-12\r\n";
    settings.logFile = "/data/\nlogs";
    std::string error;
    ASSERT_TRUE(settings.Write(file, &error)) << error;
    EXPECT_EQ(ReadIniString(file, "Part", "SerialNumber"), "SN-12");
    EXPECT_EQ(ReadIniString(file, "Report", "ReportStatus"), "3");
    EXPECT_EQ(ReadIniString(file, "Report", "LogFile"), "/data/ logs");

    // Each run of line breaks inside a value becomes one space, and breaks at either end are
    // removed, so "A\r\nB" gives "A B" and "\nA" gives "A".
    for (const auto &[value, expected] : std::vector<std::pair<std::string, std::string>> {
             {"A\r\nB", "A B"}, {"\nA", "A"}, {"A\n\n", "A"}, {"A B", "A B"}, {"", ""}})
        EXPECT_EQ(OneLineValue(value), expected) << value;

    // An information file that is no regular file is refused at once, never waited on.
    const std::string fifo = dir.File("f/partinfo.ini");
    std::filesystem::create_directories(dir.File("f"));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(settings.Write(fifo, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

} // namespace
} // namespace korvel
