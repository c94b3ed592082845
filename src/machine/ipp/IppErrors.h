#pragma once

// The error numbers of the machine link with their default severity and their fixed text.
// Keep IppError and kIppErrors in IppErrors.cpp in the same order (grep ORDER IPPERR).

#include <string_view>

namespace korvel::ipp {

// ORDER IPPERR
enum class IppError : int {
    BufferFull = 0,
    IllegalTag = 1,
    NoSpaceAtPos6 = 2,
    TransactionAborted = 6,
    IllegalCharacter = 7,
    ProtocolError = 8,
    EmergencyStop = 500,
    UnsupportedCommand = 501,
    IncorrectArguments = 502,
    ControllerCommunicationsFailure = 503,
    ArgumentOutOfRange = 504,
    ArgumentNotRecognized = 505,
    ArgumentNotSupported = 506,
    IllegalCommand = 507,
    BadContext = 508,
    BadArgument = 509,
    BadProperty = 510,
    ErrorProcessingMethod = 511,
    NoDaemonsAreActive = 512,
    DaemonDoesNotExist = 513,
    UseClearAllErrorsToContinue = 514,
    DaemonAlreadyExists = 515,
    MachineInErrorState = 1000,
    IllegalTouch = 1001,
    AxisDoesNotExist = 1002,
    NoTouch = 1003,
    NumberOfAnglesNotSupported = 1004,
    ErrorDuringHome = 1005,
    SurfaceNotFound = 1006,
    ThetaOutOfRange = 1007,
    TargetPositionOutOfMachineVolume = 1008,
    AirPressureOutOfRange = 1009,
    VectorHasNoNorm = 1010,
    UnableToMove = 1011,
    BadLockCombinations = 1012,
    FailedToReseatHead = 1500,
    ProbeNotArmed = 1501,
    ToolNotFound = 1502,
    ToolNotDefined = 1503,
    ToolNotCalibrated = 2000,
    HeadErrorExcessiveForce = 2001,
    TypeOfProbeDoesNotAllowOperation = 2002,
    MachineLimitEncountered = 2500,
    AxisNotActive = 2501,
    AxisPositionError = 2502,
    ScaleReadHeadFailure = 2503,
    Collision = 2504,
    SpecifiedAngleOutOfRange = 2505,
    PartNotAligned = 2506,
};

struct IppErrorInfo
{
    IppError number;
    int severity; // the default severity class
    const char *text; // the fixed text sent with the number
};

// The entry of a listed error number, or nullptr for a number the table does not list.
const IppErrorInfo *FindIppError(int number);
// The entry of a listed error.
const IppErrorInfo &Info(IppError error);

// Severity classes: below 2 a line is information or a warning and pending work goes on; from 2
// on the server stops its pending work until ClearAllErrors.
constexpr int kSeverityNeedsClear = 2;
constexpr int kSeverityFatal = 9;

} // namespace korvel::ipp
