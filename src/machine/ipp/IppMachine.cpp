/*
 * Drives a measuring machine through a line-based I++ DME session on a TCP socket. Each public
 * operation goes through Call, which holds m_callMutex, connects and starts a session through
 * EnsureConnected and StartSession when needed, and then lets CallConnected tag, send and wait for
 * one command. Answers are read by whichever thread holds m_readMutex: the waiting caller inside
 * WaitReading, or the reader thread between calls. HandleLine files each parsed line into the open
 * transaction of its tag, updates the position from daemon reports, or raises unsolicited errors.
 * Link state lives under m_mutex, and sends go under m_sendMutex so Abort from another thread
 * cannot interleave lines.
 */
#include "machine/ipp/IppMachine.h"

#include "machine/ipp/IppErrors.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/socket.h>

namespace korvel::ipp {

using machine::MachineError;
using machine::MachineErrorKind;
using machine::Vec3;

namespace {

// The longest single wait for readable data, so the reader thread and waiting callers recheck
// closing, deadlines and link state at least this often.
constexpr int kReadPollMs = 200;
// The reader thread reads again once no caller has read for this long (unsolicited lines
// between calls wait no longer than this).
constexpr int kReaderPauseMs = 20;
// How long ClearAfterAbort waits for the AbortE transaction to complete before it clears anyway.
constexpr int kAbortWaitMs = 10000;

// Every numeric argument goes through FormatNumber, so all commands write numbers in one form.
std::string Number(double value)
{
    return FormatNumber(value);
}

// Builds the coordinate arguments shared by GoTo and PtMeas, in the form X(..), Y(..), Z(..).
std::string Point(Vec3 p)
{
    return "X(" + Number(p.x) + "), Y(" + Number(p.y) + "), Z(" + Number(p.z) + ")";
}

// Maps a server error number to the driver's error kind. Any number not listed, including unknown
// ones, becomes Refused; for example 1003 (NoTouch) becomes NoSurface.
MachineErrorKind KindOf(int number)
{
    switch (number) {
    case int(IppError::TransactionAborted):
        return MachineErrorKind::Aborted;
    case int(IppError::EmergencyStop):
        return MachineErrorKind::EmergencyStop;
    case int(IppError::TargetPositionOutOfMachineVolume):
    case int(IppError::MachineLimitEncountered):
        return MachineErrorKind::OutOfVolume;
    case int(IppError::NoTouch):
    case int(IppError::SurfaceNotFound):
        return MachineErrorKind::NoSurface;
    case int(IppError::Collision):
    case int(IppError::HeadErrorExcessiveForce):
    case int(IppError::IllegalTouch):
        return MachineErrorKind::Collision;
    case int(IppError::ErrorDuringHome):
        return MachineErrorKind::NotHomed;
    case int(IppError::ControllerCommunicationsFailure):
        return MachineErrorKind::Link;
    default:
        return MachineErrorKind::Refused;
    }
}

// The first number argument of the data item named name, if there is one.
std::optional<double> ValueOf(const std::vector<Item> &items, const std::string &name)
{
    // Only a call item with exactly one number argument matches, and the first match wins. A
    // string argument such as Tool.Name("a") or several arguments give nullopt.
    for (const Item &item : items)
        if (item.kind == ItemKind::Call && item.text == name && item.args.size() == 1
            && item.args[0].kind == ItemKind::Number)
            return item.args[0].number;
    return std::nullopt;
}

} // namespace

// Nothing connects here; the first Connect or Call opens the link.
IppMachine::IppMachine(IppMachineOptions options)
    : m_options(std::move(options))
{
}

// Holding m_callMutex keeps any other call from running. EndSession is sent only on a live link,
// and its outcome is ignored. m_closing is set before Disconnect, so the reader loop leaves at its
// next check, and Disconnect then joins it.
IppMachine::~IppMachine()
{
    std::lock_guard call(m_callMutex);
    if (IsConnected())
        CallConnected("EndSession", {}, false);
    m_closing = true;
    Disconnect("closed");
}

// Takes the same path Call uses, under the call mutex, so it cannot overlap a running call; error
// may be null.
bool IppMachine::Connect(std::string *error)
{
    std::lock_guard call(m_callMutex);
    MachineError failure;
    if (EnsureConnected(&failure))
        return true;
    if (error)
        *error = failure.text;
    return false;
}

// HandleLine holds m_alarmMutex while it runs the handler, so this swap waits until a running
// handler returns.
void IppMachine::SetAlarmHandler(std::function<void(const machine::MachineError &)> handler)
{
    std::lock_guard lock(m_alarmMutex);
    m_alarm = std::move(handler);
}

// A socket alone is not enough. A reader exit, a failed send or a line that was not understood
// sets m_lostWhy, which marks the link dead before Disconnect clears m_fd.
bool IppMachine::IsConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_fd >= 0 && m_lostWhy.empty();
}

std::string IppMachine::MachineClass() const
{
    std::lock_guard lock(m_mutex);
    return m_machineClass;
}

std::string IppMachine::DmeVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

// Command tags cycle through 1..99999 and event tags through 1..9999, each wrapping back to 1. For
// example, 99999 % 99999 + 1 gives 1, and 5 gives 6.
Tag IppMachine::NextTag(bool event)
{
    // m_mutex is held.
    if (event) {
        const int number = m_nextEvent;
        m_nextEvent = m_nextEvent % 9999 + 1;
        return Tag {TagKind::Event, number};
    }
    const int number = m_nextCommand;
    m_nextCommand = m_nextCommand % 99999 + 1;
    return Tag {TagKind::Command, number};
}

// Called with m_callMutex held. Disconnect({}) first joins any old reader and closes a dead socket
// without overwriting its reason. The previous link's transactions, daemon, pending abort, pending
// clear and the framer's leftover bytes are all reset before the new reader starts, so nothing
// from the old connection carries over. If the session fails to start, the link is torn down
// again.
bool IppMachine::EnsureConnected(MachineError *error)
{
    if (IsConnected())
        return true;
    Disconnect({});
    std::string why;
    const int fd = ConnectTcp(m_options.address, m_options.connectTimeoutMs, &why);
    if (fd < 0) {
        *error = {MachineErrorKind::Link,
                  "The machine at " + m_options.address.host + " cannot be reached: " + why};
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_fd = fd;
        m_lostWhy.clear();
        m_open.clear();
        m_daemon.reset();
        m_abortTag.reset();
        m_needsClear = false;
    }
    {
        std::lock_guard read(m_readMutex);
        m_framer = LineFramer();
    }
    // The reader is bound to this fd and stops once m_fd changes. It starts before the session so
    // that lines arriving between the session's calls are handled.
    m_reader = std::thread(&IppMachine::ReaderLoop, this, fd);
    if (StartSession(error))
        return true;
    Disconnect("the session did not start");
    return false;
}

// Runs the session calls in a fixed order: StartSession; version and class; IsHomed, with Home if
// needed; the remembered tip; the point report format; settings written back and then read; the
// tip radius; the position; and last the move daemon. Calls made through optional may be refused
// without ending the session, and only a Link error fails them. StartSession, Home, ChangeTool and
// OnPtMeasReport must succeed.
bool IppMachine::StartSession(MachineError *error)
{
    // A call whose failure the session survives, unless the connection went with it.
    const auto optional = [this, error](const std::string &method, const std::string &args,
                                        bool event, Outcome &outcome) {
        outcome = CallConnected(method, args, event);
        if (!outcome.ok && outcome.error.kind == MachineErrorKind::Link) {
            *error = outcome.error;
            return false;
        }
        return true;
    };
    Outcome start = CallConnected("StartSession", {}, false);
    if (!start.ok) {
        *error = start.error;
        return false;
    }
    // Servers older than 1.4 refuse GetDMEVersion; that is no reason to stop.
    Outcome version, machineClass;
    if (!optional("GetDMEVersion", {}, false, version)
        || !optional("GetMachineClass", {}, false, machineClass))
        return false;
    {
        std::lock_guard lock(m_mutex);
        // Each answer is read as data[0].data[0].args[0], meaning the first data line, its first
        // item and that item's first argument. It is kept only if every level exists.
        if (version.ok && !version.data.empty() && !version.data[0].data.empty()
            && !version.data[0].data[0].args.empty())
            m_version = version.data[0].data[0].args[0].text;
        if (machineClass.ok && !machineClass.data.empty() && !machineClass.data[0].data.empty()
            && !machineClass.data[0].data[0].args.empty())
            m_machineClass = machineClass.data[0].data[0].args[0].text;
    }
    Outcome homed;
    if (!optional("IsHomed", {}, false, homed))
        return false;
    bool isHomed = false;
    if (homed.ok && !homed.data.empty())
        isHomed = ValueOf(homed.data[0].data, "IsHomed").value_or(0) == 1;
    if (!isHomed) {
        // Homing only when the machine says it must: a reconnect keeps its reference.
        const Outcome home = CallConnected("Home", {}, false);
        if (!home.ok) {
            *error = home.error;
            return false;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_homed = true;
    }
    std::string tip;
    {
        std::lock_guard lock(m_mutex);
        tip = m_tip;
    }
    // A tip chosen before a reconnect is selected again. In a first session m_tip is empty, so the
    // server's tool is kept and its name is read below.
    if (!tip.empty()) {
        const Outcome change = CallConnected("ChangeTool", "\"" + tip + "\"", false);
        if (!change.ok) {
            *error = change.error;
            return false;
        }
    }
    // Point reports must carry X, Y, Z and IJK, which Touch reads from the answer.
    if (const Outcome format = CallConnected("OnPtMeasReport", "X(), Y(), Z(), IJK()", false);
        !format.ok) {
        *error = format.error;
        return false;
    }
    // What was set before a reconnect is set again; otherwise the machine's values are read.
    std::string settings;
    {
        std::lock_guard lock(m_mutex);
        // Only the values the caller set are sent, joined by commas. For example, speed and
        // distances give Tool.GoToPar.Speed(a), Tool.PtMeasPar.Approach(b),
        // Tool.PtMeasPar.Search(c).
        if (m_speedSet)
            settings += "Tool.GoToPar.Speed(" + Number(m_speed) + ")";
        if (m_touchSpeedSet)
            settings += std::string(settings.empty() ? "" : ", ") + "Tool.PtMeasPar.Speed("
                + Number(m_touchSpeed) + ")";
        if (m_distancesSet)
            settings += std::string(settings.empty() ? "" : ", ") + "Tool.PtMeasPar.Approach("
                + Number(m_approach) + "), Tool.PtMeasPar.Search(" + Number(m_search) + ")";
    }
    Outcome props;
    if (!settings.empty() && !optional("SetProp", settings, false, props))
        return false;
    // props is reused: this GetProp overwrites the SetProp outcome, so only the values read back
    // are applied.
    if (!optional("GetProp",
                  "Tool.Name(), Tool.GoToPar.Speed(), Tool.PtMeasPar.Speed(), "
                  "Tool.PtMeasPar.Approach(), Tool.PtMeasPar.Search()",
                  false, props))
        return false;
    // A value missing from the answer keeps the remembered one. The tool name is taken only when
    // none is remembered, so a reselected tip keeps its name.
    if (props.ok && !props.data.empty()) {
        const std::vector<Item> &items = props.data[0].data;
        std::lock_guard lock(m_mutex);
        m_speed = ValueOf(items, "Tool.GoToPar.Speed").value_or(m_speed);
        m_touchSpeed = ValueOf(items, "Tool.PtMeasPar.Speed").value_or(m_touchSpeed);
        m_approach = ValueOf(items, "Tool.PtMeasPar.Approach").value_or(m_approach);
        m_search = ValueOf(items, "Tool.PtMeasPar.Search").value_or(m_search);
        for (const Item &item : items)
            if (item.text == "Tool.Name" && item.args.size() == 1
                && item.args[0].kind == ItemKind::String && m_tip.empty())
                m_tip = item.args[0].text;
    }
    Outcome radius;
    if (!optional("GetProp", "Tool.AvrRadius()", false, radius))
        return false;
    if (radius.ok && !radius.data.empty()) {
        std::lock_guard lock(m_mutex);
        // A missing radius becomes 0.
        m_tipRadius = ValueOf(radius.data[0].data, "Tool.AvrRadius").value_or(0);
    }
    Outcome where;
    if (!optional("Get", "X(), Y(), Z()", false, where))
        return false;
    // UpdatePosition also marks the position as fresh.
    if (where.ok && !where.data.empty())
        UpdatePosition(where.data[0].data);
    // The position readout: at most ten reports a second while the machine moves.
    Outcome daemon;
    // CallConnected records this tag as m_daemon, so HandleLine sends the daemon's later data
    // lines to the position rather than to a transaction.
    return optional("OnMoveReportE", "Time(0.1), Dis(0.01), X(), Y(), Z()", true, daemon);
}

// Both a failed connect and a failed outcome are passed to ReportError here, so the public methods
// that use Call do not report them again.
IppMachine::Outcome IppMachine::Call(const std::string &method, const std::string &args, bool event)
{
    std::lock_guard call(m_callMutex);
    Outcome outcome;
    if (!EnsureConnected(&outcome.error)) {
        ReportError(outcome.error);
        return outcome;
    }
    outcome = CallConnected(method, args, event);
    if (!outcome.ok)
        ReportError(outcome.error);
    return outcome;
}

// The caller holds m_callMutex. The steps are: clear a pending abort, register the transaction
// under a new tag, send, then read until the command completes, the link is lost or the timeout
// passes. The first error of severity kSeverityNeedsClear or more fails the outcome. Lower errors
// are dropped, and ok stays true.
IppMachine::Outcome IppMachine::CallConnected(const std::string &method, const std::string &args,
                                              bool event)
{
    bool needsClear;
    {
        std::lock_guard lock(m_mutex);
        needsClear = m_needsClear;
    }
    // A pending abort must be cleared before any new command. ClearAllErrors skips this step
    // because ClearAfterAbort itself sends it.
    if (needsClear && method != "ClearAllErrors")
        ClearAfterAbort();
    Outcome outcome;
    int fd;
    std::string key;
    {
        std::lock_guard lock(m_mutex);
        // A link already marked lost counts as closed: no transaction is registered, and the call
        // fails as not connected.
        fd = m_lostWhy.empty() ? m_fd : -1;
        outcome.tag = NextTag(event);
        key = FormatTag(outcome.tag);
        // The daemon's reports may come right after its completion.
        if (method == "OnMoveReportE")
            m_daemon = outcome.tag;
        // The transaction is registered before the send, so a reader on another thread always
        // finds it for the first answer.
        if (fd >= 0)
            m_open[key].tag = outcome.tag;
    }
    const auto lost = [&](const std::string &why) {
        outcome.ok = false;
        outcome.error = {MachineErrorKind::Link,
                         "The connection to the machine at " + m_options.address.host
                             + " was lost (" + why + ") during " + method};
        return outcome;
    };
    if (fd < 0)
        return lost("not connected");
    // One command line: the tag text, a space, then the method with its arguments in parentheses.
    // CRLF is added when it is sent.
    const std::string line = key + " " + method + "(" + args + ")";
    bool sent;
    {
        std::lock_guard send(m_sendMutex);
        sent = SendAll(fd, line + "\r\n");
    }
    std::unique_lock lock(m_mutex);
    // A failed send marks the link lost, so IsConnected turns false and the next Call reconnects.
    if (!sent) {
        m_open.erase(key);
        if (m_lostWhy.empty())
            m_lostWhy = "the machine closed the connection";
        return lost(m_lostWhy);
    }
    // done is true on completion or loss and false when the timeout passes.
    const bool done = WaitReading(lock, fd, std::chrono::milliseconds(m_options.commandTimeoutMs),
                                  [&] { return m_open[key].complete || !m_lostWhy.empty(); });
    Transaction transaction = m_open[key];
    m_open.erase(key);
    // An incomplete transaction with done true means the link was lost, and m_lostWhy is the
    // reason. With done false the timeout passed, and the link is dropped so the next Call
    // connects afresh.
    if (!transaction.complete) {
        const std::string why = done ? m_lostWhy : "";
        lock.unlock();
        if (!done) {
            Disconnect("no answer");
            outcome.error
                = {MachineErrorKind::Link,
                   "The machine at " + m_options.address.host + " did not answer " + method
                       + " within " + std::to_string(m_options.commandTimeoutMs / 1000) + " s"};
            return outcome;
        }
        return lost(why);
    }
    lock.unlock();
    outcome.data = std::move(transaction.data);
    const ErrorReport *failure = nullptr;
    for (const ErrorReport &error : transaction.errors)
        if (error.severity >= kSeverityNeedsClear) {
            failure = &error;
            break;
        }
    if (!failure) {
        outcome.ok = true;
        return outcome;
    }
    char number[8];
    // The number is printed with four digits, modulo 10000: 6 prints as 0006 and 1003 as 1003.
    std::snprintf(number, sizeof number, "%04d", failure->number % 10000);
    outcome.error = {KindOf(failure->number),
                     "The machine reports error " + std::string(number) + " \"" + failure->text
                         + "\" for " + method};
    // The machine waits for ClearAllErrors before it goes on.
    {
        // Read again because an Abort from another thread may have set m_needsClear during the
        // wait. In that case ClearAfterAbort waits for the abort before it clears.
        std::lock_guard again(m_mutex);
        needsClear = m_needsClear;
    }
    if (needsClear)
        ClearAfterAbort();
    else if (method != "ClearAllErrors")
        CallConnected("ClearAllErrors", {}, false);
    return outcome;
}

// Waits up to kAbortWaitMs for the AbortE to complete, then forgets it whatever the result. It
// lowers m_needsClear and sends ClearAllErrors. m_needsClear is lowered before the send, so
// CallConnected does not come back here for that clear.
void IppMachine::ClearAfterAbort()
{
    std::unique_lock lock(m_mutex);
    if (m_abortTag) {
        const std::string key = FormatTag(*m_abortTag);
        // Nothing may be sent before the abort completes.
        if (m_fd >= 0)
            WaitReading(lock, m_fd, std::chrono::milliseconds(kAbortWaitMs),
                        [&] { return m_open[key].complete || !m_lostWhy.empty(); });
        m_open.erase(key);
        m_abortTag.reset();
    }
    m_needsClear = false;
    lock.unlock();
    CallConnected("ClearAllErrors", {}, false);
}

// Takes only m_mutex and m_sendMutex, not m_callMutex, so it can run while another thread waits
// inside a call. It does nothing when no link is up or an abort is already pending. The AbortE
// transaction is registered so its lines are filed. m_needsClear makes the next command clear
// first.
void IppMachine::Abort()
{
    int fd;
    std::string line;
    {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0 || !m_lostWhy.empty() || m_abortTag)
            return;
        fd = m_fd;
        m_abortTag = NextTag(true);
        m_needsClear = true;
        const std::string key = FormatTag(*m_abortTag);
        m_open[key].tag = *m_abortTag;
        line = key + " AbortE()";
    }
    std::lock_guard send(m_sendMutex);
    SendAll(fd, line + "\r\n");
}

// Runs on m_reader for one fd. It leaves when closing, when m_fd changes, when the link is marked
// lost, or when a read fails. For example, after a caller stops reading at time t, the reader
// reads nothing before t + 20 ms. On exit it sets a loss reason if none is set yet and wakes
// waiters.
void IppMachine::ReaderLoop(int fd)
{
    while (!m_closing) {
        {
            std::unique_lock lock(m_mutex);
            if (m_fd != fd || !m_lostWhy.empty())
                break;
            // A caller waiting for its answer reads for itself: rest while one does, and until
            // the calls have paused a while, so that two readers do not race for each answer.
            const auto quiet = m_lastCallerRead + std::chrono::milliseconds(kReaderPauseMs);
            if (m_callersReading > 0 || std::chrono::steady_clock::now() < quiet) {
                m_readerRest.wait_until(lock, quiet);
                continue;
            }
        }
        if (ReadOnce(fd, kReadPollMs) < 0)
            break;
    }
    std::lock_guard lock(m_mutex);
    if (m_lostWhy.empty())
        m_lostWhy = "the machine closed the connection";
    m_changed.notify_all();
}

// Returns WaitReadable's result when it is 0 or less, ReceiveAvailable's result when that is 0 or
// less, and 1 otherwise. Lines are handled while m_readMutex is held, so HandleLine runs for one
// reader at a time and in arrival order.
int IppMachine::ReadOnce(int fd, int timeoutMs)
{
    const int ready = WaitReadable(fd, timeoutMs);
    if (ready <= 0)
        return ready;
    std::lock_guard read(m_readMutex);
    // Another reader may have taken what woke this one: this reads only what is there.
    m_received.clear();
    const int got = ReceiveAvailable(fd, m_received);
    if (got <= 0)
        return got;
    // The framer keeps partial lines across reads, and Next yields only whole lines.
    m_framer.Feed(m_received);
    while (std::optional<LineFramer::Line> line = m_framer.Next())
        HandleLine(line->text);
    return 1;
}

// Called with m_mutex held through lock. It drops the lock around each ReadOnce so that
// HandleLine, which takes m_mutex, can file answers. m_callersReading and m_lastCallerRead make
// the reader thread stand aside. Each read waits at most kReadPollMs or the time left; for
// example, 1500 ms left gives a 200 ms wait.
bool IppMachine::WaitReading(std::unique_lock<std::mutex> &lock, int fd,
                             std::chrono::milliseconds timeout, const std::function<bool()> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    ++m_callersReading;
    bool result = false;
    while (true) {
        if (done()) {
            result = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        lock.unlock();
        const int got = ReadOnce(fd, static_cast<int>(std::min<long>(left.count(), kReadPollMs)));
        lock.lock();
        // Both callers' done() checks test m_lostWhy, so a failed read ends the wait at the next
        // check.
        if (got < 0 && m_lostWhy.empty())
            m_lostWhy = "the machine closed the connection";
    }
    --m_callersReading;
    m_lastCallerRead = std::chrono::steady_clock::now();
    return result;
}

// Runs from ReadOnce under m_readMutex. An unsolicited error of severity 2 or more is raised. A
// data line on the daemon's tag updates the position. Any other line is filed into the open
// transaction of its tag, and lines for tags that are not open are dropped. Reports and the alarm
// handler run after m_mutex is released.
void IppMachine::HandleLine(const std::string &text)
{
    std::string why;
    const std::optional<ResponseLine> response = ParseResponseLine(text, &why);
    std::optional<Vec3> position;
    std::optional<MachineError> unsolicited;
    {
        std::lock_guard lock(m_mutex);
        if (!response) {
            // What is not understood cannot be trusted: the connection ends here.
            if (m_lostWhy.empty())
                m_lostWhy = "it answered what is not understood: " + text.substr(0, 80);
            // shutdown ends the pending reads of every thread. The fd itself is closed later by
            // Disconnect.
            if (m_fd >= 0)
                shutdown(m_fd, SHUT_RDWR);
            m_changed.notify_all();
            return;
        }
        if (response->tag.kind == TagKind::Unsolicited) {
            if (response->kind == ResponseKind::Error
                && response->error.severity >= kSeverityNeedsClear)
                unsolicited
                    = MachineError {KindOf(response->error.number),
                                    "The machine reports by itself: " + response->error.text};
        } else if (m_daemon && response->tag == *m_daemon && response->kind == ResponseKind::Data) {
            // An axis missing from a report keeps its last value.
            Vec3 p = m_position;
            p.x = ValueOf(response->data, "X").value_or(p.x);
            p.y = ValueOf(response->data, "Y").value_or(p.y);
            p.z = ValueOf(response->data, "Z").value_or(p.z);
            m_position = p;
            position = p;
        } else {
            const auto found = m_open.find(FormatTag(response->tag));
            if (found != m_open.end()) {
                Transaction &transaction = found->second;
                switch (response->kind) {
                case ResponseKind::Ack:
                    transaction.acknowledged = true;
                    break;
                case ResponseKind::Data:
                    transaction.data.push_back(*response);
                    break;
                case ResponseKind::Error:
                    transaction.errors.push_back(response->error);
                    break;
                case ResponseKind::Complete:
                    transaction.complete = true;
                    break;
                }
                m_changed.notify_all();
            }
        }
    }
    if (position)
        ReportPosition(*position);
    if (unsolicited) {
        ReportError(*unsolicited);
        std::lock_guard lock(m_alarmMutex);
        if (m_alarm)
            m_alarm(*unsolicited);
    }
}

// Callable from any thread, with or without a live link. An empty why leaves the reason as it is.
// Clearing m_fd first makes the reader loop stop at its next check, and shutdown wakes its blocked
// read. The reader is joined unless this is the reader thread itself. The close comes after the
// join.
void IppMachine::Disconnect(const std::string &why)
{
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = m_fd;
        m_fd = -1;
        if (m_lostWhy.empty() && !why.empty())
            m_lostWhy = why;
        m_changed.notify_all();
        m_readerRest.notify_all();
    }
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id())
        m_reader.join();
    CloseSocket(fd);
}

// Each axis missing from the answer keeps its value, and afterwards the position counts as fresh.
void IppMachine::UpdatePosition(const std::vector<Item> &items)
{
    std::lock_guard lock(m_mutex);
    m_position.x = ValueOf(items, "X").value_or(m_position.x);
    m_position.y = ValueOf(items, "Y").value_or(m_position.y);
    m_position.z = ValueOf(items, "Z").value_or(m_position.z);
    m_positionStale = false;
}

// After homing the position is marked stale, so the next Position() asks the machine.
bool IppMachine::Home()
{
    const Outcome outcome = Call("Home");
    std::lock_guard lock(m_mutex);
    if (outcome.ok) {
        m_homed = true;
        m_positionStale = true;
    }
    return outcome.ok;
}

bool IppMachine::IsHomed() const
{
    std::lock_guard lock(m_mutex);
    return m_homed;
}

// Returns the cached value when it is fresh, or when no link is up, so no reconnect is tried.
// Otherwise it asks with Get, which may connect. If that fails, the cached value is returned.
Vec3 IppMachine::Position() const
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_positionStale || m_fd < 0 || !m_lostWhy.empty())
            return m_position;
    }
    auto *self = const_cast<IppMachine *>(this);
    const Outcome where = self->Call("Get", "X(), Y(), Z()");
    if (where.ok && !where.data.empty())
        self->UpdatePosition(where.data[0].data);
    std::lock_guard lock(m_mutex);
    return m_position;
}

// On success the target becomes the position without asking the machine. On failure the position
// is marked stale.
bool IppMachine::MoveTo(Vec3 target)
{
    const Outcome outcome = Call("GoTo", Point(target));
    std::lock_guard lock(m_mutex);
    if (outcome.ok)
        m_position = target;
    m_positionStale = !outcome.ok;
    return outcome.ok;
}

// approach is the direction of travel, and the IJK sent is its reverse; for example, an approach
// of (0, 0, -2) sends IJK(0, 0, 1). An approach shorter than 1e-12 is refused. The position is
// stale afterwards whatever happens. A failed Call was already reported, so only the other errors
// are reported here.
machine::TouchResult IppMachine::Touch(Vec3 target, Vec3 approach)
{
    machine::TouchResult result;
    if (machine::Length(approach) < 1e-12) {
        result.error = {MachineErrorKind::Refused, "The touch has no approach direction"};
        ReportError(result.error);
        return result;
    }
    result.approach = machine::Normalised(approach);
    const Vec3 normal = result.approach * -1.0;
    const Outcome outcome = Call("PtMeas",
                                 Point(target) + ", IJK(" + Number(normal.x) + ", "
                                     + Number(normal.y) + ", " + Number(normal.z) + ")");
    {
        std::lock_guard lock(m_mutex);
        m_positionStale = true;
    }
    if (!outcome.ok) {
        result.error = outcome.error;
        return result;
    }
    if (outcome.data.empty()) {
        result.error = {MachineErrorKind::Link, "The machine reported no point for a touch"};
        ReportError(result.error);
        return result;
    }
    const std::vector<Item> &items = outcome.data[0].data;
    const std::optional<double> x = ValueOf(items, "X"), y = ValueOf(items, "Y"),
                                z = ValueOf(items, "Z");
    if (!x || !y || !z) {
        result.error = {MachineErrorKind::Link, "The machine reported a touch without X, Y, Z"};
        ReportError(result.error);
        return result;
    }
    result.touched = true;
    result.centre = {*x, *y, *z};
    // A three-number IJK in the answer is reversed back into the approach. Without one, the
    // normalised request stays.
    for (const Item &item : items)
        if (item.text == "IJK" && item.args.size() == 3) {
            if (const auto ijk = item.Numbers())
                result.approach
                    = machine::Normalised(Vec3 {(*ijk)[0], (*ijk)[1], (*ijk)[2]}) * -1.0;
        }
    return result;
}

// A radius set with SetTipCalibration for the current name overrides the radius the server
// reported.
machine::TipInfo IppMachine::Tip() const
{
    std::lock_guard lock(m_mutex);
    machine::TipInfo info;
    info.name = m_tip;
    const auto calibration = m_calibrations.find(m_tip);
    info.calibrated = calibration != m_calibrations.end();
    info.radius = info.calibrated ? calibration->second : m_tipRadius;
    return info;
}

// A name with a double quote or a character outside printable ASCII is refused before sending,
// because the name is written inside quotes. If reading the radius fails, the radius becomes 0
// while the tip still counts as selected.
bool IppMachine::SelectTip(const std::string &name)
{
    for (char c : name)
        if (c == '"' || c < ' ' || c > '~') {
            ReportError({MachineErrorKind::Refused, "There is no tip " + name});
            return false;
        }
    const Outcome outcome = Call("ChangeTool", "\"" + name + "\"");
    if (!outcome.ok)
        return false;
    const Outcome radius = Call("GetProp", "Tool.AvrRadius()");
    std::lock_guard lock(m_mutex);
    m_tip = name;
    m_tipRadius = radius.ok && !radius.data.empty()
        ? ValueOf(radius.data[0].data, "Tool.AvrRadius").value_or(0)
        : 0;
    m_positionStale = true;
    return true;
}

// Refuses zero, negative values and NaN, since !(radius > 0) is true for NaN. The value is stored
// locally only, and nothing is sent.
bool IppMachine::SetTipCalibration(const std::string &name, double radius)
{
    if (!(radius > 0)) {
        ReportError({MachineErrorKind::Refused, "The calibration of tip " + name + " is refused"});
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_calibrations[name] = radius;
    return true;
}

// The value is remembered and flagged before the send, so StartSession sets it again after a
// reconnect even if this send fails.
void IppMachine::SetSpeed(double speed)
{
    {
        std::lock_guard lock(m_mutex);
        m_speed = speed;
        m_speedSet = true;
    }
    Call("SetProp", "Tool.GoToPar.Speed(" + Number(speed) + ")");
}

// As with SetSpeed, the value is flagged first so a reconnect sends it again.
void IppMachine::SetTouchSpeed(double speed)
{
    {
        std::lock_guard lock(m_mutex);
        m_touchSpeed = speed;
        m_touchSpeedSet = true;
    }
    Call("SetProp", "Tool.PtMeasPar.Speed(" + Number(speed) + ")");
}

// This is the last value set or read from the server, and 0 before either.
double IppMachine::Speed() const
{
    std::lock_guard lock(m_mutex);
    return m_speed;
}

double IppMachine::TouchSpeed() const
{
    std::lock_guard lock(m_mutex);
    return m_touchSpeed;
}

// Both distances are flagged together and sent in one SetProp, here and again after a reconnect.
void IppMachine::SetProbingDistances(double approach, double search)
{
    {
        std::lock_guard lock(m_mutex);
        m_approach = approach;
        m_search = search;
        m_distancesSet = true;
    }
    Call("SetProp",
         "Tool.PtMeasPar.Approach(" + Number(approach) + "), Tool.PtMeasPar.Search("
             + Number(search) + ")");
}

double IppMachine::ApproachDistance() const
{
    std::lock_guard lock(m_mutex);
    return m_approach;
}

double IppMachine::SearchDistance() const
{
    std::lock_guard lock(m_mutex);
    return m_search;
}

} // namespace korvel::ipp
