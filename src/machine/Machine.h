#pragma once

#include "machine/Vec3.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace korvel::machine {

// What went wrong on the machine. The numbers are stable: the controller reports them.
enum class MachineErrorKind : int32_t {
    None = 0,
    NotHomed = 1, // a motion before the machine was homed
    OutOfVolume = 2, // the target lies outside the machine volume
    NoSurface = 3, // a touch found no surface within its search distance (a miss)
    Aborted = 4, // Abort() stopped the motion
    Collision = 5, // the probe was deflected where no touch was expected
    Link = 6, // the machine does not answer, or answered what is not understood
    Refused = 7, // the machine refused the request (an unknown tip, a bad value)
    EmergencyStop = 8, // the machine's emergency stop: it stopped, and stays stopped until cleared
};

struct MachineError
{
    MachineErrorKind kind = MachineErrorKind::None;
    std::string text; // for the operator, in English; may be empty
};

// The outcome of a touch.
struct TouchResult
{
    bool touched = false;
    Vec3 centre; // the probe centre when the probe triggered (machine millimetres)
    Vec3 approach; // the unit direction the probe moved in
    MachineError error; // when not touched: why (NoSurface for a miss)
};

// The active tip.
struct TipInfo
{
    std::string name; // "0", "1", ... or a head angle such as "A90B0"
    double radius = 0; // the effective radius when calibrated, else the nominal one (mm)
    bool calibrated = false;
};

// Receives what the machine reports by itself. The calls come on the thread that drives the
// machine, during the call that caused them (a virtual machine) or from its link (a real one).
// A listener replaced by SetListener is no longer called once SetListener has returned.
class MachineListener
{
public:
    virtual ~MachineListener();
    // The probe centre is now at position (machine millimetres).
    virtual void MachinePosition(Vec3 position) { (void)position; }
    // The machine failed; the motion or touch in progress (if any) ended.
    virtual void MachineFailed(const MachineError &error) { (void)error; }
};

// A coordinate measuring machine as the controller drives it: homing, motions and touches of
// the probe centre in machine millimetres, the active tip and its radius, speeds and abort.
// Every call blocks until the machine has done it (or failed); Abort() may come from another
// thread and ends the call in progress with an Aborted error. A call that fails returns false
// (or a TouchResult that did not touch) and also reports the error to the listener.
class Machine
{
public:
    virtual ~Machine();

    // Homes the machine (reference run); false when it failed.
    virtual bool Home() = 0;
    virtual bool IsHomed() const = 0;

    // The probe centre (machine millimetres).
    virtual Vec3 Position() const = 0;
    // Moves the probe centre to target in a straight line; false (and the probe where it
    // stopped) when the move failed.
    virtual bool MoveTo(Vec3 target) = 0;

    // Touches the surface point target (nominal, machine millimetres), moving along approach
    // (a unit vector pointing into the material): the probe starts ApproachDistance() before
    // the point, allowing for the tip radius, and searches up to SearchDistance() beyond it.
    // Returns the probe centre at the trigger, or a miss (NoSurface) when nothing was found.
    // The probe then stands back at its start.
    virtual TouchResult Touch(Vec3 target, Vec3 approach) = 0;

    // The active tip; selecting an unknown tip fails (Refused).
    virtual TipInfo Tip() const = 0;
    virtual bool SelectTip(const std::string &name) = 0;
    // Keeps radius as the effective radius of the tip (the result of its calibration); the
    // machine keeps it across starts.
    virtual bool SetTipCalibration(const std::string &name, double radius) = 0;

    // Speeds in millimetres per second: positioning moves and touches.
    virtual void SetSpeed(double speed) = 0;
    virtual void SetTouchSpeed(double speed) = 0;
    virtual double Speed() const = 0;
    virtual double TouchSpeed() const = 0;
    // Distances of a touch (millimetres): before the target, and beyond it.
    virtual void SetProbingDistances(double approach, double search) = 0;
    virtual double ApproachDistance() const = 0;
    virtual double SearchDistance() const = 0;

    // Stops what the machine does now.
    virtual void Abort() = 0;

    // The listener of the machine's reports (not owned; nullptr for none). Waits for a report
    // being delivered on another thread (the link's) to the listener it replaces.
    void SetListener(MachineListener *listener)
    {
        std::lock_guard lock(m_listenerMutex);
        m_listener = listener;
    }
    MachineListener *Listener() const
    {
        std::lock_guard lock(m_listenerMutex);
        return m_listener;
    }

protected:
    void ReportPosition(Vec3 position)
    {
        std::lock_guard lock(m_listenerMutex);
        if (m_listener)
            m_listener->MachinePosition(position);
    }
    void ReportError(const MachineError &error)
    {
        std::lock_guard lock(m_listenerMutex);
        if (m_listener)
            m_listener->MachineFailed(error);
    }

private:
    // Recursive: a listener may report on, or replace itself, from inside its call.
    mutable std::recursive_mutex m_listenerMutex;
    MachineListener *m_listener = nullptr;
};

} // namespace korvel::machine
