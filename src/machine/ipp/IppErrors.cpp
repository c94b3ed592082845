/*
 * Maps each IppError to a single digit and an English message in one constant table, searched by
 * number. FindIppError serves numbers from outside, such as those read from an error line, and
 * gives null when a number is unknown. Info serves the enum values the code itself raises and
 * expects each of them to have a row. The table is only read, never changed, so the pointers and
 * references returned stay valid for the whole program.
 */
#include "machine/ipp/IppErrors.h"

#include <array>
#include <cassert>

namespace korvel::ipp {

namespace {

// ORDER IPPERR
constexpr std::array kIppErrors {
    IppErrorInfo {IppError::BufferFull, 0, "Buffer full"},
    IppErrorInfo {IppError::IllegalTag, 2, "Illegal tag"},
    IppErrorInfo {IppError::NoSpaceAtPos6, 2, "No space at pos. 6"},
    IppErrorInfo {IppError::TransactionAborted, 2,
                  "Transaction aborted (Use ClearAllErrors to Continue)"},
    IppErrorInfo {IppError::IllegalCharacter, 3, "Illegal character"},
    IppErrorInfo {IppError::ProtocolError, 3, "Protocol error"},
    IppErrorInfo {IppError::EmergencyStop, 3, "Emergency stop"},
    IppErrorInfo {IppError::UnsupportedCommand, 3, "Unsupported command"},
    IppErrorInfo {IppError::IncorrectArguments, 3, "Incorrect arguments"},
    IppErrorInfo {IppError::ControllerCommunicationsFailure, 9,
                  "Controller communications failure"},
    IppErrorInfo {IppError::ArgumentOutOfRange, 1, "Argument out of range"},
    IppErrorInfo {IppError::ArgumentNotRecognized, 3, "Argument not recognized"},
    IppErrorInfo {IppError::ArgumentNotSupported, 3, "Argument not supported"},
    IppErrorInfo {IppError::IllegalCommand, 3, "Illegal command"},
    IppErrorInfo {IppError::BadContext, 3, "Bad context"},
    IppErrorInfo {IppError::BadArgument, 3, "Bad argument"},
    IppErrorInfo {IppError::BadProperty, 3, "Bad property"},
    IppErrorInfo {IppError::ErrorProcessingMethod, 3, "Error processing method"},
    IppErrorInfo {IppError::NoDaemonsAreActive, 1, "No daemons are active"},
    IppErrorInfo {IppError::DaemonDoesNotExist, 2, "Daemon does not exist"},
    IppErrorInfo {IppError::UseClearAllErrorsToContinue, 2, "Use ClearAllErrors to continue"},
    IppErrorInfo {IppError::DaemonAlreadyExists, 2, "Daemon already exists"},
    IppErrorInfo {IppError::MachineInErrorState, 3, "Machine in error state"},
    IppErrorInfo {IppError::IllegalTouch, 2, "Illegal touch"},
    IppErrorInfo {IppError::AxisDoesNotExist, 9, "Axis does not exist"},
    IppErrorInfo {IppError::NoTouch, 2, "No touch"},
    IppErrorInfo {IppError::NumberOfAnglesNotSupported, 9,
                  "Number of angles not supported on current device"},
    IppErrorInfo {IppError::ErrorDuringHome, 3, "Error during home"},
    IppErrorInfo {IppError::SurfaceNotFound, 2, "Surface not found"},
    IppErrorInfo {IppError::ThetaOutOfRange, 3, "Theta out of range"},
    IppErrorInfo {IppError::TargetPositionOutOfMachineVolume, 3,
                  "Target position out of machine volume"},
    IppErrorInfo {IppError::AirPressureOutOfRange, 3, "Air pressure out of range"},
    IppErrorInfo {IppError::VectorHasNoNorm, 2, "Vector has no norm"},
    IppErrorInfo {IppError::UnableToMove, 2, "Unable to move"},
    IppErrorInfo {IppError::BadLockCombinations, 2, "Bad lock combinations"},
    IppErrorInfo {IppError::FailedToReseatHead, 3, "Failed to re-seat head"},
    IppErrorInfo {IppError::ProbeNotArmed, 3, "Probe not armed"},
    IppErrorInfo {IppError::ToolNotFound, 3, "Tool not found"},
    IppErrorInfo {IppError::ToolNotDefined, 3, "Tool not defined"},
    IppErrorInfo {IppError::ToolNotCalibrated, 3, "Tool not calibrated"},
    IppErrorInfo {IppError::HeadErrorExcessiveForce, 2, "Head error excessive force"},
    IppErrorInfo {IppError::TypeOfProbeDoesNotAllowOperation, 3,
                  "Type of probe does not allow this operation"},
    IppErrorInfo {IppError::MachineLimitEncountered, 3,
                  "Machine limit encountered [Move Out Of Limits]"},
    IppErrorInfo {IppError::AxisNotActive, 3, "Axis not active"},
    IppErrorInfo {IppError::AxisPositionError, 3, "Axis position error"},
    IppErrorInfo {IppError::ScaleReadHeadFailure, 9, "Scale read head failure"},
    IppErrorInfo {IppError::Collision, 3, "Collision"},
    IppErrorInfo {IppError::SpecifiedAngleOutOfRange, 2, "Specified angle out of range"},
    IppErrorInfo {IppError::PartNotAligned, 2, "Part not aligned"},
};

} // namespace

// A linear search that returns the first matching row. A duplicate number would therefore make its
// later row unreachable, and an unknown number gives nullptr.
const IppErrorInfo *FindIppError(int number)
{
    for (const IppErrorInfo &info : kIppErrors)
        if (static_cast<int>(info.number) == number)
            return &info;
    return nullptr;
}

// Each enum value needs a row in the table. The check is an assert, so it only works in builds
// without NDEBUG; in other builds a missing row is not caught here.
const IppErrorInfo &Info(IppError error)
{
    const IppErrorInfo *info = FindIppError(static_cast<int>(error));
    assert(info && "every IppError has an entry in kIppErrors");
    return *info;
}

} // namespace korvel::ipp
