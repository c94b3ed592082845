// The server against the conformance transcripts: for every command file with its response
// file, the server's answers have the response file's structure (Conformance.h). Where the
// virtual machine differs from the machine of the transcripts, the table below says how.
#include "Conformance.h"
#include "NistFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace korvel::ipp::test;

namespace {

// Files whose answers differ on purpose, and why.
const std::map<std::string, std::string> kDifferences = {
    {"AbortE", "the response file answers the event command E0005 under the tag 00005"},
    {"ClearAllErrors", "the response file answers the event command E0005 under the tag 00005"},
    {"AlignTool", "the fixed probe aligns to (0, 0, 1) only: other directions are error 1502"},
    {"CenterPart", "no rotary table: error 0501"},
    {"LockAxis", "no rotary table: error 0501"},
    {"TiltPart", "no rotary table: error 0501"},
    {"ReQualify", "the virtual machine does not requalify its tips: error 0501"},
    {"ScanInCylEndIsPlane", "no scans that follow an unknown contour: error 0501"},
    {"ScanInCylEndIsSphere", "no scans that follow an unknown contour: error 0501"},
    {"ScanInPlaneEndIsPlane", "no scans that follow an unknown contour: error 0501"},
    {"ScanInPlaneEndIsSphere", "no scans that follow an unknown contour: error 0501"},
    {"Get",
     "R() of a rotary table is a bad property (0510); the file clears no errors, so the "
     "commands after it get 0514"},
    {"OnScanReport", "R() of a rotary table is a bad property (0510), and 0514 after it"},
    {"OnMoveReportE", "R() of a rotary table is a bad property (0510), and 0514 after it"},
    {"GoTo",
     "Tool.A() other than 0 moves no fixed probe: error 0506, and 0514 after it; the "
     "response file has no answer for tag 00003"},
    {"PtMeas", "the file's points lie where the virtual part has no surface: error 1003"},
    {"ScanOnLine", "the file's line lies where the virtual part has no surface: error 1003"},
    {"ScanOnCircle", "the file's circle lies where the virtual part has no surface: error 1003"},
    {"SetCsyTransformation",
     "moving in a shifted or turned part system is refused (0506) rather than done wrongly"},
    {"EnumProp",
     "the parameter blocks also list Approach, Search and Retract; the response "
     "file answers only its first commands"},
    {"EnumAllProp", "the parameter blocks also list Approach, Search and Retract"},
    {"StopDaemon", "a daemon reports where the machine stands as soon as it starts"},
    {"allCmdOK", "rotary table, R(), tool alignment and contour scans as above"},
    {"allResOK", "rotary table, R(), tool alignment and contour scans as above"},
    {"checkerCmdErrors",
     "the response file answers some commands of an undefined tool and one "
     "after AbortE with data; here they are errors"},
};

// Builds the failure message. Tags from both maps are merged into a sorted set, so a tag present
// on only one side is still listed, with an empty list for the other. Tags whose lists are equal
// are skipped. For example, an expected tag "00003" with two entries and no actual entry prints
// its two bracketed entries, then an empty actual line.
std::string Describe(const std::map<std::string, std::vector<std::string>> &expected,
                     const std::map<std::string, std::vector<std::string>> &actual)
{
    std::ostringstream out;
    std::set<std::string> tags;
    for (const auto &[tag, kinds] : expected)
        tags.insert(tag);
    for (const auto &[tag, kinds] : actual)
        tags.insert(tag);
    for (const std::string &tag : tags) {
        const auto e = expected.find(tag), a = actual.find(tag);
        // An empty list stands in for the side that lacks the tag. The references below bind to it
        // only within this iteration.
        const std::vector<std::string> none;
        const auto &ek = e == expected.end() ? none : e->second;
        const auto &ak = a == actual.end() ? none : a->second;
        if (ek == ak)
            continue;
        out << "  " << tag << " expected:";
        for (const auto &k : ek)
            out << " [" << k << "]";
        out << "\n        actual:  ";
        for (const auto &k : ak)
            out << " [" << k << "]";
        out << "\n";
    }
    return out.str();
}

// Every command file that has a response file beside it is served in process, and the structures
// of both answer sets are compared.
TEST(IppServerConformanceTest, AnswersHaveTheStructureOfTheResponseFiles)
{
    const auto files = NistFiles(".prg");
    // Without transcripts the test is skipped rather than passed.
    if (files.empty())
        GTEST_SKIP() << "no conformance transcripts beside the repository";
    size_t checked = 0;
    for (const auto &prg : files) {
        auto res = prg;
        res.replace_extension(".res");
        // A command file without a response file is not counted in checked.
        if (!std::filesystem::exists(res))
            continue;
        const std::string name = prg.stem().string();
        const auto expected = Structure(TranscriptLines(res));
        const std::vector<std::string> answers = ServeCommandFile(TranscriptLines(prg));
        const auto actual = Structure(answers);
        const bool same = expected == actual;
        const auto difference = kDifferences.find(name);
        // Files not listed in kDifferences must match exactly. Listed files must still differ, so
        // a listed file that starts matching fails until its entry is removed.
        if (difference == kDifferences.end()) {
            EXPECT_TRUE(same) << name << ":\n" << Describe(expected, actual);
        } else {
            EXPECT_FALSE(same) << name << " now matches; its entry (" << difference->second
                               << ") goes";
        }
        ++checked;
    }
    // Requiring more than 40 checked files keeps a search that finds only a few transcripts from
    // passing quietly.
    EXPECT_GT(checked, 40u);
}

} // namespace
