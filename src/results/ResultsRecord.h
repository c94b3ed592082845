#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::results {

// How a run ended. Running: never ended (still going, or the process died): not complete.
enum class RunOutcome { Running, Complete, Aborted };
const char *OutcomeName(RunOutcome outcome); // "running", "complete", "aborted"
RunOutcome OutcomeFromName(const std::string &name); // Running for anything unknown

// A characteristic against its tolerances: none given, in tolerance, out of tolerance.
enum class ToleranceStatus { None, In, Out };
const char *StatusName(ToleranceStatus status); // "", "OK", "OUT"
ToleranceStatus StatusFromName(const std::string &name);

// One database label and value of the report header ("!V DL i label", "!V DV i value").
struct RunLabel
{
    int index = 0;
    std::string label;
    std::string value;
};

struct RunHeader
{
    std::string uid; // unique across machines and engines; the key of every write
    std::string program;
    std::string serial;
    std::string operatorName;
    std::string machine;
    std::string library;
    std::string started; // UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ"
    std::string source = "run"; // "run", or "qif" for an imported one
    std::vector<RunLabel> labels;
};

struct CharacteristicResult
{
    int seq = 0; // position within its feature, from 0
    std::string name;
    std::optional<double> nominal, measured, lower, upper, deviation;
    ToleranceStatus status = ToleranceStatus::None;
    int decimals = 0;
};

struct FeatureResult
{
    int seq = 0; // position within its run, from 0
    std::string name;
    int typeCode = -1;
    std::vector<CharacteristicResult> characteristics;
};

// One write to a store; each is applied in one transaction and may be applied twice without
// changing anything the second time (a resend after a lost answer).
struct ResultsOp
{
    enum class Kind { BeginRun, AddFeature, EndRun };
    Kind kind = Kind::BeginRun;
    RunHeader header; // BeginRun; header.uid names the run for every kind
    FeatureResult feature; // AddFeature: the feature and those of its characteristics to add
    std::string ended; // EndRun
    RunOutcome outcome = RunOutcome::Complete; // EndRun

    // A self-delimiting text (for the spool); Decode gives back the same op, or nullopt for a
    // text that is not one.
    std::string Encode() const;
    static std::optional<ResultsOp> Decode(const std::string &text);
};

// The current time in UTC in the form of RunHeader::started.
std::string UtcNow();
// A new random run uid (128 bits as 32 hexadecimal digits).
std::string NewRunUid();

} // namespace korvel::results
