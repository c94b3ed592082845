#pragma once

#include "automation/MonitorEvent.h"
#include "automation/Variant.h"
#include "controller/CoordinateSystem.h"
#include "controller/Feature.h"
#include "machine/Machine.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvel::controller {

// What the controller tells the workstation around it after a command: a monitor event to
// broadcast, a probe motion to show, or an operator prompt.
struct ControllerNotice
{
    enum class Kind {
        Event, // monitor event: event, data
        Move, // the probe moved from `from` to `to` (machine millimetres); touch: it touched
              // there (`to` is the probe centre at the touch)
        Prompt, // "PM": text shown to the operator, no wait
        OperatorWait, // "OW": text shown; the command completes when the operator confirms
    };
    Kind kind = Kind::Event;
    MonitorEvent event = MonitorEvent::Error;
    Variant data;
    Vec3 from, to;
    bool touch = false;
    std::string text;
    // Error event of "~E": an error the program itself shows, not a failure of the controller.
    bool shownByProgram = false;
};

// The number and the operator's text of the error event of a machine error (1010 + its kind).
int32_t MachineErrorNumber(machine::MachineErrorKind kind);
std::string MachineErrorDescription(const machine::MachineError &error);

// One touched point as the machine gave it: the feature that used it ("" while none has),
// the probe centre and the approach direction (machine millimetres).
struct TouchedPoint
{
    std::string feature;
    Vec3 centre;
    Vec3 approach;
};

// The machine controller: executes controller command lines one at a time against a Machine
// and keeps the state that the workstation reads back through the common data object. No Qt,
// no timing: a command takes effect when the machine has done it; motions and prompts are
// reported as notices that a host may turn into animation and waits.
//
// Features are measured: a touch asks the machine for a point and keeps it for the feature
// being measured; "MF"/"MA" fit the feature from the points touched since the last feature
// (and compensate them by the active tip's radius); "CF" calibrates the tip on the sphere.
// Inside, everything is machine millimetres; units and decimals apply at the edges only.
//
// Initial state: metric; move and touch tolerances 0.5 on every axis; no reference frames and
// frame 0 (machine coordinates) active; tip set "PRBSTRG", tip 0 active (calibrated when the
// machine keeps a calibration of it); working plane XY; on line; decimals not set (S6A gives
// 0); zeros set; not skipping.
//
// Commands understood (arguments separated by ",", texts enclosed in "@"):
//   IN, ME                units inch / metric
//   TU [x,y,z]            move tolerances; bare: s7, S8, S10 = the X, Y, Z move tolerances
//   TV [x,y,z]            touch tolerances; bare: s7, S8, S10 = the touch tolerances
//   SR n[,@name@]         save the current reference frame as frame n and make it active
//   RT n                  s7 = 1 when frame n exists, else 0
//   RR n                  recall frame n (error when it does not exist)
//   DR n                  delete frame n
//   CF FX, d              calibrate tip 0 on the sphere of diameter d from the points touched
//                         on it: the fitted sphere gives the tip's effective radius, which the
//                         machine keeps. Without such points (fewer than four) the controller
//                         touches the sphere itself where it stands (SetCalibrationSphere).
//                         Bare CF: s7 = 1 when tip 0 is calibrated, else 0
//   GT [n]                select tip n; bare: announce the tip set and the active tip
//   FP @file@             tip file (tip set name)
//   XY, YZ, ZX            working plane (event 15 with 2, 3, 4)
//   AM x,y,z              move (current coordinates and units); PK [x,y,z] park
//   TC x,y,z              touch the surface point, approaching it from where the probe is
//   VT x,y,z[,i,j,k]      touch the surface point whose outward normal is i,j,k (the probe
//                         moves against it); without it as TC
//   SD s, TD s            positioning and touch speed (current units per second)
//   BO d, OD d            how far before and beyond a touch point the probe searches
//   PM @text@             operator prompt; OW [@text@] operator wait
//   ~1 @text@, ~7 @text@  text to the screen / to the report (event 11 "T|text")
//   ID @text@             identification (event 11 "T|text")
//   ~E code,command       error display (event 9)
//   IT [text]             temperature compensation (event 12)
//   DF name               delete a feature (event 5, kind 1)
//   EO x,y,z, MR x,y,z    shift the origin by the offsets (current axes); MR name: the origin
//                         to the feature
//   EX, EY, EZ a          origin of one axis: a number (the probe reads it there) or a feature
//   ES a[,b,c]            origin of all three axes, likewise
//   LV plane              level: the Z axis along the plane's normal
//   MO line | angle       rotate: the X axis along the line (in the XY plane), or turned by
//                         the angle (degrees) about Z
//   MF name,type,v...     measure a feature: nominal geometry in current coordinates and units
//                         (x, y, z, i, j, k, size1, size2, u, v, w); fits it from the points
//                         touched since the last feature, announces it (events 5 and 17) and
//                         reports it (event 11 "F|..." and "R|..." lines, form where it has one)
//   MA name,type,v...     as MF, reporting the actual values only
//   MC name,type,a,b...   construct a feature from features a, b, ...
//   MD name,a,b[,c]       relation c of two features (DIST distance, POS true position,
//                         ANG angle, ANGY angularity, PERP, PAR, RUN, TRUN, CONC), reported
//                         and kept as a feature of type 19
//   S1, S0                skip the commands between them (they are recorded, not executed)
//   ZZ                    set the machine zeros
//   IM, SF name           read the position into a point feature
// Every other code of the controller language is accepted and has no effect; an unknown code
// posts error event 9. A machine error, a miss, or a feature that cannot be fitted posts error
// event 9 with the reason.
class Controller
{
public:
    // The machine is not owned; it outlives the controller.
    explicit Controller(machine::Machine &machine);
    Controller(const Controller &) = delete;
    Controller &operator=(const Controller &) = delete;
    virtual ~Controller();

    machine::Machine &Machine() { return m_machine; }

    // Where the calibration sphere stands (its centre, machine millimetres): "CF" touches it
    // there when it was not touched before.
    void SetCalibrationSphere(Vec3 centre)
    {
        m_sphere = centre;
        m_sphereKnown = true;
    }

    // Executes one command line. Never throws; failures become error events.
    void Execute(const std::string &command);
    void ExecuteBatch(const std::vector<std::string> &commands);

    // Every command received, executed or skipped, in order.
    const std::vector<std::string> &Transcript() const { return m_transcript; }
    void ClearTranscript() { m_transcript.clear(); }

    // The notices since the last call, oldest first.
    std::vector<ControllerNotice> TakeNotices();
    bool HasNotices() const { return !m_notices.empty(); }

    // Keeps every touched point for TakeTouchedPoints (off: none are kept).
    void KeepTouchedPoints(bool keep) { m_keepPoints = keep; }
    // The points kept so far whose feature is known (all of them when all is true).
    std::vector<TouchedPoint> TakeTouchedPoints(bool all = false);
    // The points touched for the feature being measured (machine millimetres).
    const std::vector<TouchedPoint> &PendingTouches() const { return m_touches; }

    // Status registers and state read by the common data object.
    double s7() const { return m_s7; }
    double S8() const { return m_s8; }
    double S10() const { return m_s10; }
    int16_t S6A(int16_t index) const;
    void SetDecimals(int16_t linear, int16_t rotary);
    bool Inches() const { return m_system.inches; }
    bool MpOnLine() const { return m_onLine; }
    void SetOnLine(bool onLine) { m_onLine = onLine; }

    Vec3 MoveTolerance() const { return m_moveTolerance; }
    Vec3 TouchTolerance() const { return m_touchTolerance; }
    bool Tip0Calibrated() const;
    std::string ActiveTip() const { return m_tip; }
    std::string TipSet() const { return m_tipSet; }
    // The radius that compensates touches of the active tip (mm).
    double TipRadius() const;
    int16_t WorkPlane() const { return m_workPlane; }
    int32_t ActiveFrame() const { return m_activeFrame; }
    bool FrameExists(int32_t frame) const { return m_frames.count(frame) != 0; }
    std::string FrameName(int32_t frame) const;
    bool Skipping() const { return m_skipping; }
    // False while the machine's zeros are not set (the readout shows "SET"); "ZZ" sets them.
    bool ZerosSet() const { return m_zerosSet; }
    void SetZerosSet(bool set) { m_zerosSet = set; }

    // Probe position in machine millimetres, and in the current coordinates and units.
    Vec3 MachinePosition() const;
    Vec3 Position() const;
    // Moves the probe without a command (the operator's joystick).
    void SetMachinePosition(Vec3 position);
    // Current coordinates and units <-> machine millimetres.
    Vec3 ToMachine(Vec3 current) const { return m_system.ToMachine(current); }
    Vec3 ToCurrent(Vec3 machine) const { return m_system.ToCurrent(machine); }
    Feature ToCurrent(const Feature &machine) const { return m_system.ToCurrent(machine); }
    Feature ToMachine(const Feature &current) const { return m_system.ToMachine(current); }
    double UnitScale() const { return m_system.UnitScale(); }
    // The current coordinate system (its origin in machine millimetres).
    const CoordinateSystem &System() const { return m_system; }
    Vec3 Origin() const { return m_system.Origin(); }

    // Decimals used for report values: S6A(1), or 4 when not set.
    int ReportDecimals() const;

    // Measured features, in machine millimetres; nullptr when there is none of that name.
    const Feature *FindFeature(std::string_view name) const;
    std::vector<std::string> FeatureNames() const;
    // The number for the next feature name: one more than the highest number that ends a
    // feature name so far (CIRCLE1, PLANE2, ...), 1 when there is none.
    int NextFeatureNumber() const;

    // Where "PK" without arguments parks the probe (machine millimetres).
    static Vec3 ParkPosition() { return {0, 0, 0}; }

private:
    struct Frame
    {
        std::string name;
        CoordinateSystem::Frame frame;
    };

    struct Call;
    using Handler = void (*)(Controller &, const Call &);
    // The handler of each command code the controller models.
    static const std::unordered_map<std::string, Handler> &Handlers();
    void Dispatch(const std::string &code, const std::vector<std::string_view> &args,
                  const std::string &command);
    // "~7@text@" to the report, "~1@text@" to the screen.
    void ScreenOrReportText(const Call &call);
    void Post(MonitorEvent event, Variant data);
    void PostError(int32_t number, const std::string &description);
    void PostMachineError(const machine::MachineError &error);
    void PostReport(std::string line);
    void MoveTo(Vec3 machine);
    void TouchAt(Vec3 machine, Vec3 approach);
    bool ParsePoint(const std::vector<std::string_view> &args, size_t first, Vec3 &point) const;
    bool SetTolerance(const std::vector<std::string_view> &args, Vec3 &tolerance);
    void AnswerVector(Vec3 v);
    void SetOriginAxis(int axis, std::string_view arg);
    void MeasureFeature(const std::vector<std::string_view> &args, bool actualsOnly);
    void CalibrateTip(double sphereDiameter);
    void ConstructFeature(const std::vector<std::string_view> &args);
    void ReportRelation(const std::vector<std::string_view> &args);
    void Level(std::string_view plane);
    void Rotate(std::string_view arg);
    void StoreFeature(const Feature &nominalMachine, const Feature &measuredMachine,
                      bool actualsOnly);
    // The touches of the feature being measured, given to the feature named; cleared.
    std::vector<TouchedPoint> TakeTouches(const std::string &feature);
    void AnnounceFrame();

    machine::Machine &m_machine;
    std::vector<std::string> m_transcript;
    std::vector<ControllerNotice> m_notices;
    // The command being executed, split (kept to reuse their storage; the arguments are views
    // of the command).
    std::string m_splitCode;
    std::vector<std::string_view> m_splitArgs;
    bool m_splitBusy = false; // a command is being executed with them
    double m_s7 = 0, m_s8 = 0, m_s10 = 0;
    int16_t m_decimalsLinear = 0, m_decimalsRotary = 0;
    bool m_onLine = true;
    bool m_skipping = false;
    bool m_zerosSet = true;
    Vec3 m_moveTolerance {0.5, 0.5, 0.5};
    Vec3 m_touchTolerance {0.5, 0.5, 0.5};
    std::string m_tipSet = "PRBSTRG";
    std::string m_tip = "0";
    std::map<std::string, bool> m_calibrated; // what the machine said of each tip selected
    int16_t m_workPlane = 2;
    int32_t m_activeFrame = 0;
    std::map<int32_t, Frame> m_frames;
    CoordinateSystem m_system;
    std::map<std::string, Feature> m_features; // by upper-case name
    std::vector<std::string> m_featureOrder;
    std::vector<TouchedPoint> m_touches; // since the last feature
    bool m_keepPoints = false;
    bool m_sphereKnown = false;
    Vec3 m_sphere;
    std::vector<TouchedPoint> m_kept;
};

// The value of a relation between two features (machine millimetres, angles in degrees).
double RelationValue(const Feature &a, const Feature &b, const std::string &characteristic);

// Splits a command into its code (upper case) and its arguments: the text after the first
// blank, split at "," outside "@...@" texts, each argument trimmed; "@" pairs are kept.
void SplitCommand(const std::string &command, std::string &code,
                  std::vector<std::string_view> &args);
// The argument without its enclosing "@" characters.
std::string Unquote(std::string_view arg);
// The number an argument holds; false when it is none.
bool ParseNumber(std::string_view text, double &value);

} // namespace korvel::controller
