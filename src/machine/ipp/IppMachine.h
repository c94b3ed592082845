#pragma once

// A measuring machine behind the machine link: Machine over an I++ DME 1.4 server on TCP.
// The first call connects and starts a session (version, machine class, homing when the
// machine says it must, the tool, the report formats and a position daemon at ten reports a
// second). The calling thread reads the server's lines while it waits for its transaction; a
// reader thread takes those that come between calls. Errors of severity 2 and more fail the call
// (and are cleared with ClearAllErrors); an unsolicited error (an emergency stop) goes to the
// listener at once. A timeout or a lost connection fails the call with a Link error, and the next
// call connects again.

#include "machine/Machine.h"
#include "machine/ipp/IppCodec.h"
#include "machine/ipp/IppSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvel::ipp {

struct IppMachineOptions
{
    HostPort address;
    int connectTimeoutMs = 5000;
    // How long a command may take from sending to its completion.
    int commandTimeoutMs = 60000;
};

class IppMachine : public machine::Machine
{
public:
    explicit IppMachine(IppMachineOptions options);
    ~IppMachine() override; // ends the session and closes the connection

    // Connects and starts a session now; false and the reason when it failed.
    bool Connect(std::string *error = nullptr);
    bool IsConnected() const;
    // Called on the thread that read it (the link's reader thread, or a call waiting for its
    // answer) for each error the machine reports by itself (an emergency stop), whether a call
    // runs or not; nullptr for none. Once this returns, a
    // handler replaced is no longer called.
    void SetAlarmHandler(std::function<void(const machine::MachineError &)> handler);
    std::string Host() const { return m_options.address.host; }
    // What the server said in the last session ("" before one).
    std::string MachineClass() const;
    std::string DmeVersion() const;

    bool Home() override;
    bool IsHomed() const override;
    machine::Vec3 Position() const override;
    bool MoveTo(machine::Vec3 target) override;
    machine::TouchResult Touch(machine::Vec3 target, machine::Vec3 approach) override;
    machine::TipInfo Tip() const override;
    bool SelectTip(const std::string &name) override;
    bool SetTipCalibration(const std::string &name, double radius) override;
    void SetSpeed(double speed) override;
    void SetTouchSpeed(double speed) override;
    double Speed() const override;
    double TouchSpeed() const override;
    void SetProbingDistances(double approach, double search) override;
    double ApproachDistance() const override;
    double SearchDistance() const override;
    void Abort() override;

private:
    struct Transaction
    {
        Tag tag;
        bool acknowledged = false;
        bool complete = false;
        std::vector<ResponseLine> data;
        std::vector<ErrorReport> errors;
    };
    struct Outcome
    {
        Tag tag;
        bool ok = false;
        std::vector<ResponseLine> data;
        machine::MachineError error;
    };

    // Sends one command and waits for its completion (connecting first when needed).
    Outcome Call(const std::string &method, const std::string &args = {}, bool event = false);
    Outcome CallConnected(const std::string &method, const std::string &args, bool event);
    bool EnsureConnected(machine::MachineError *error);
    bool StartSession(machine::MachineError *error);
    void ReaderLoop(int fd);
    // Waits for the socket up to timeoutMs, then reads what came and handles its whole lines;
    // -1 when the connection ended. Any thread may call it: the reads are taken in turn.
    int ReadOnce(int fd, int timeoutMs);
    // Waits until done() holds (under m_mutex, held by lock) or the timeout passes, reading the
    // socket itself meanwhile rather than waiting to be woken by the reader thread, which rests
    // while a caller reads. false on the timeout.
    bool WaitReading(std::unique_lock<std::mutex> &lock, int fd, std::chrono::milliseconds timeout,
                     const std::function<bool()> &done);
    void Disconnect(const std::string &why);
    void HandleLine(const std::string &text);
    Tag NextTag(bool event);
    bool Failed(const Outcome &outcome);
    void ClearAfterAbort();
    void UpdatePosition(const std::vector<Item> &items);

    IppMachineOptions m_options;
    mutable std::recursive_mutex m_callMutex; // one transaction at a time from the driver
    std::mutex m_sendMutex; // keeps lines whole when Abort sends from another thread
    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::condition_variable m_readerRest; // the reader thread rests here while callers read
    int m_callersReading = 0; // callers reading the socket for themselves
    std::chrono::steady_clock::time_point m_lastCallerRead; // when the last of them stopped
    int m_fd = -1;
    std::thread m_reader;
    std::string m_lostWhy; // why the connection ended ("" while it lives)
    std::map<std::string, Transaction> m_open; // by tag text
    int m_nextCommand = 1;
    int m_nextEvent = 1;
    std::optional<Tag> m_daemon;
    std::optional<Tag> m_abortTag; // an AbortE sent, not yet completed
    bool m_needsClear = false;
    std::string m_machineClass, m_version;
    bool m_homed = false;
    machine::Vec3 m_position;
    bool m_positionStale = true; // after a touch: ask the machine
    std::string m_tip;
    double m_tipRadius = 0;
    std::map<std::string, double> m_calibrations;
    double m_speed = 0, m_touchSpeed = 0, m_approach = 0, m_search = 0;
    bool m_speedSet = false, m_touchSpeedSet = false, m_distancesSet = false;
    std::atomic<bool> m_closing {false};
    std::mutex m_readMutex; // one reader of the socket at a time; guards what follows
    LineFramer m_framer;
    std::string m_received;
    std::mutex m_alarmMutex;
    std::function<void(const machine::MachineError &)> m_alarm;
};

} // namespace korvel::ipp
