#pragma once

#include "machine/Machine.h"
#include "machine/VirtualPart.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace korvel::machine {

// The simulated coordinate measuring machine: a probe in a machine volume over a table with
// the virtual part. A touch finds where the probe, moving along its approach, first meets the
// actual surface of the part, and adds the trigger noise of a real probe (sigma 0.5 um along
// the approach). The noise is a function of the seed and of the touch itself, so the same
// touch with the same seed gives the same point: a program's runs repeat.
//
// Tips "0" to "9" and the head angles "A<a>B<b>" have a nominal radius of 1 mm and an effective
// radius a few micrometres smaller (as a real probe triggers before the ball's equator is at
// the surface); the effective radius is what a calibration finds. The calibrations are kept
// in the state file given at construction, which later machines read back.
class VirtualMachine : public Machine
{
public:
    // stateFile: where the tip calibrations are kept ("" keeps them in memory only).
    explicit VirtualMachine(std::string stateFile = {}, uint64_t seed = 1);

    // The machine volume (machine millimetres).
    static Vec3 VolumeMinimum() { return {-300, -300, -800}; }
    static Vec3 VolumeMaximum() { return {1200, 1000, 200}; }
    static bool InVolume(Vec3 p);
    static double NominalTipRadius() { return 1.0; }
    // The noise of a touch, one standard deviation (mm).
    static double ProbeNoise() { return 0.0005; }

    const VirtualPart &Part() const { return m_part; }
    // The effective radius of a tip as the machine really has it (what calibration finds).
    static double ActualTipRadius(const std::string &name);
    // Forgets every calibration (and rewrites the state file).
    void ClearCalibrations();

    bool Home() override;
    bool IsHomed() const override { return m_homed; }
    Vec3 Position() const override { return m_position; }
    bool MoveTo(Vec3 target) override;
    TouchResult Touch(Vec3 target, Vec3 approach) override;
    TipInfo Tip() const override;
    bool SelectTip(const std::string &name) override;
    bool SetTipCalibration(const std::string &name, double radius) override;
    void SetSpeed(double speed) override;
    void SetTouchSpeed(double speed) override;
    double Speed() const override { return m_speed; }
    double TouchSpeed() const override { return m_touchSpeed; }
    void SetProbingDistances(double approach, double search) override;
    double ApproachDistance() const override { return m_approach; }
    double SearchDistance() const override { return m_search; }
    // Ends the motion in progress with an Aborted error; with none in progress there is
    // nothing to stop, and the next motion runs.
    void Abort() override;

protected:
    // A motion in progress while it lives (scopes nest): an Abort meanwhile ends it, and an
    // abort it did not take ends with it.
    class MotionScope
    {
    public:
        explicit MotionScope(VirtualMachine &machine);
        ~MotionScope();
        MotionScope(const MotionScope &) = delete;
        MotionScope &operator=(const MotionScope &) = delete;

    private:
        VirtualMachine &m_machine;
    };

private:
    // True (once) when the motion in progress has been aborted.
    bool TakeAbort();
    bool Fail(MachineErrorKind kind, const std::string &text);
    // Whether a motion to target may start; else the reason (also to the listener).
    bool Check(Vec3 target, MachineError *error = nullptr);
    // The first contact of the probe moving from start along direction over length; false
    // when there is none. t: how far it moved.
    bool FirstContact(Vec3 start, Vec3 direction, double length, double radius, double &t) const;
    double Noise(Vec3 target, Vec3 approach) const;
    void LoadState();
    void SaveState() const;

    VirtualPart m_part;
    std::string m_stateFile;
    uint64_t m_seed;
    bool m_homed = true;
    Vec3 m_position;
    std::string m_tip = "0";
    std::map<std::string, double> m_calibrations; // tip name -> effective radius
    double m_speed = 50;
    double m_touchSpeed = 5;
    double m_approach = 2;
    double m_search = 3;
    std::mutex m_abortMutex; // guards what follows
    int m_motions = 0; // motions in progress (nested scopes)
    bool m_abort = false;
};

// Whether name is a tip the virtual machine has: "0" to "9" or "A<angle>B<angle>".
bool IsVirtualTipName(const std::string &name);

} // namespace korvel::machine
