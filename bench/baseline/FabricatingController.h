#pragma once

// The machine controller as it was before it measured: every feature fabricated from its
// nominal plus a hashed deviation, touches only moving the probe. The baseline of
// MeasuringRunBench; kept as it was.

#include "automation/MonitorEvent.h"
#include "automation/Variant.h"
#include "baseline/FabricatedFeature.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvel::baseline {

// What the simulated controller tells the workstation around it after a command: a monitor
// event to broadcast, a probe motion to show, or an operator prompt.
struct ControllerNotice
{
    enum class Kind {
        Event, // monitor event: event, data
        Move, // the probe moved from `from` to `to` (machine millimetres); touch: it touched
        Prompt, // "PM": text shown to the operator, no wait
        OperatorWait, // "OW": text shown; the command completes when the operator confirms
    };
    Kind kind = Kind::Event;
    MonitorEvent event = MonitorEvent::Error;
    Variant data;
    Vec3 from, to;
    bool touch = false;
    std::string text;
};

// The machine controller simulator: executes controller command lines one at a time and keeps
// the state that the workstation reads back through the common data object. No Qt, no timing:
// a command takes effect at once; motions and prompts are reported as notices that the host
// turns into animation and waits.
//
// Initial state: metric; move and touch tolerances 0.5 on every axis; no reference frames and
// frame 0 (machine coordinates) active; tip set "PRBSTRG", tip 0 active and not calibrated;
// working plane XY; on line; decimals not set (S6A gives 0); probe at the machine home
// (0, 0, 0); zeros set; not skipping.
//
// Commands understood (arguments separated by ",", texts enclosed in "@"):
//   IN, ME                units inch / metric
//   TU [x,y,z]            move tolerances; bare: s7, S8, S10 = the X, Y, Z move tolerances
//   TV [x,y,z]            touch tolerances; bare: s7, S8, S10 = the touch tolerances
//   SR n[,@name@]         save the current alignment as reference frame n and make it active
//   RT n                  s7 = 1 when frame n exists, else 0
//   RR n                  recall frame n (error when it does not exist)
//   DR n                  delete frame n
//   CF FX, d              calibrate tip 0 on a sphere of diameter d; bare CF: s7 = 1 when tip 0
//                         is calibrated, else 0
//   GT [n]                select tip n; bare: announce the tip set and the active tip
//   FP @file@             tip file (tip set name)
//   XY, YZ, ZX            working plane (event 15 with 2, 3, 4)
//   AM x,y,z              move (current coordinates and units); PK [x,y,z] park
//   TC x,y,z              touch at the point; VT x,y,z[,i,j,k] vector touch
//   PM @text@             operator prompt; OW [@text@] operator wait
//   ~1 @text@, ~7 @text@  text to the screen / to the report (event 11 "T|text")
//   ID @text@             identification (event 11 "T|text")
//   ~E code,command       error display (event 9)
//   IT [text]             temperature compensation (event 12)
//   DF name               delete a feature (event 5, kind 1)
//   EO x,y,z              shift the origin by the offsets
//   EX, EY, EZ a          origin of one axis: a number (the probe reads it there) or a feature
//   ES a[,b,c]            origin of all three axes, likewise
//   MF name,type,v...     measure a feature: nominal geometry in current coordinates and units
//                         (x, y, z, i, j, k, size1, size2, u, v, w); announces it (events 5
//                         and 17) and reports it (event 11 "F|..." and "R|..." lines)
//   MA name,type,v...     as MF, reporting the actual values only
//   MC name,type,a,b      construct a feature from features a and b (midpoint / joined)
//   MD name,a,b[,c]       relation c of two features (DIST distance, POS true position,
//                         ANG angle, ANGY angularity, PERP, PAR, RUN, TRUN, CONC), reported
//                         and kept as a feature of type 19
//   S1, S0                skip the commands between them (they are recorded, not executed)
//   ZZ                    set the machine zeros
//   IM, SF name           read the position into a point feature
// Every other code of the controller language is accepted and has no effect; an unknown code
// posts error event 9.
class FabricatingController
{
public:
    FabricatingController();

    // Executes one command line. Never throws; failures become error events.
    void Execute(const std::string &command);
    void ExecuteBatch(const std::vector<std::string> &commands);

    // Every command received, executed or skipped, in order.
    const std::vector<std::string> &Transcript() const { return m_transcript; }
    void ClearTranscript() { m_transcript.clear(); }

    // The notices since the last call, oldest first.
    std::vector<ControllerNotice> TakeNotices();
    bool HasNotices() const { return !m_notices.empty(); }

    // Status registers and state read by the common data object.
    double s7() const { return m_s7; }
    double S8() const { return m_s8; }
    double S10() const { return m_s10; }
    int16_t S6A(int16_t index) const;
    void SetDecimals(int16_t linear, int16_t rotary);
    bool Inches() const { return m_inches; }
    bool MpOnLine() const { return m_onLine; }
    void SetOnLine(bool onLine) { m_onLine = onLine; }

    Vec3 MoveTolerance() const { return m_moveTolerance; }
    Vec3 TouchTolerance() const { return m_touchTolerance; }
    bool Tip0Calibrated() const { return m_tip0Calibrated; }
    std::string ActiveTip() const { return m_tip; }
    std::string TipSet() const { return m_tipSet; }
    int16_t WorkPlane() const { return m_workPlane; }
    int32_t ActiveFrame() const { return m_activeFrame; }
    bool FrameExists(int32_t frame) const { return m_frames.count(frame) != 0; }
    std::string FrameName(int32_t frame) const;
    bool Skipping() const { return m_skipping; }
    // False while the machine's zeros are not set (the readout shows "SET"); "ZZ" sets them.
    bool ZerosSet() const { return m_zerosSet; }
    void SetZerosSet(bool set) { m_zerosSet = set; }

    // Probe position in machine millimetres, and in the current coordinates and units.
    Vec3 MachinePosition() const { return m_position; }
    Vec3 Position() const;
    // Moves the probe without a command (the operator's joystick).
    void SetMachinePosition(Vec3 position);
    // Current coordinates and units <-> machine millimetres.
    Vec3 ToMachine(Vec3 current) const;
    Vec3 ToCurrent(Vec3 machine) const;
    double UnitScale() const { return m_inches ? 1.0 / 25.4 : 1.0; }
    Vec3 Origin() const { return m_origin; }

    // Decimals used for report values: S6A(1), or 4 when not set.
    int ReportDecimals() const;

    // Measured features, in machine millimetres; nullptr when there is none of that name.
    const SimFeature *FindFeature(const std::string &name) const;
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
        Vec3 origin;
    };

    struct Call;
    using Handler = void (*)(FabricatingController &, const Call &);
    // The handler of each command code the simulator models.
    static const std::unordered_map<std::string, Handler> &Handlers();
    void Dispatch(const std::string &code, const std::vector<std::string> &args,
                  const std::string &command);
    // "~7@text@" to the report, "~1@text@" to the screen.
    void ScreenOrReportText(const Call &call);
    void Post(MonitorEvent event, Variant data);
    void PostError(int32_t number, const std::string &description);
    void PostReport(const std::string &line);
    void MoveTo(Vec3 machine, bool touch);
    bool ParsePoint(const std::vector<std::string> &args, size_t first, Vec3 &point) const;
    bool SetTolerance(const std::vector<std::string> &args, Vec3 &tolerance);
    void AnswerVector(Vec3 v);
    void SetOriginAxis(int axis, const std::string &arg);
    void MeasureFeature(const std::vector<std::string> &args, bool actualsOnly);
    void ConstructFeature(const std::vector<std::string> &args);
    void ReportRelation(const std::vector<std::string> &args);
    void StoreFeature(const SimFeature &nominalMachine, const SimFeature &measuredMachine,
                      bool actualsOnly);
    void AnnounceFrame();

    std::vector<std::string> m_transcript;
    std::vector<ControllerNotice> m_notices;
    double m_s7 = 0, m_s8 = 0, m_s10 = 0;
    int16_t m_decimalsLinear = 0, m_decimalsRotary = 0;
    bool m_inches = false;
    bool m_onLine = true;
    bool m_skipping = false;
    bool m_zerosSet = true;
    Vec3 m_moveTolerance {0.5, 0.5, 0.5};
    Vec3 m_touchTolerance {0.5, 0.5, 0.5};
    bool m_tip0Calibrated = false;
    std::string m_tipSet = "PRBSTRG";
    std::string m_tip = "0";
    int16_t m_workPlane = 2;
    int32_t m_activeFrame = 0;
    std::map<int32_t, Frame> m_frames;
    Vec3 m_position;
    Vec3 m_origin; // machine position of the current coordinate origin
    std::map<std::string, SimFeature> m_features; // by upper-case name
    std::vector<std::string> m_featureOrder;
};

// The value of a relation between two features (machine millimetres, angles in degrees).
double RelationValue(const SimFeature &a, const SimFeature &b, const std::string &characteristic);

// Splits a command into its code (upper case) and its arguments: the text after the first
// blank, split at "," outside "@...@" texts, each argument trimmed; "@" pairs are kept.
void SplitCommand(const std::string &command, std::string &code, std::vector<std::string> &args);
// The argument without its enclosing "@" characters.
std::string Unquote(const std::string &arg);
// The number an argument holds; false when it is none.
bool ParseNumber(const std::string &text, double &value);

} // namespace korvel::baseline
