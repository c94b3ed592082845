#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace korvel {

// The controller's text commands waiting to be dispatched, oldest first, and the busy rule that
// refuses some of them while a task runs. It also guards the drain against re-entry: handlers
// pump events, so a later timer tick can arrive while a command is still being carried out.
class CommandQueue
{
public:
    // ---- The queue
    // Queues a command with the blanks around it removed.
    void Push(std::string_view command);
    // Queues a command the server posts to itself as a step of the work in hand (not an
    // operator's tap): while the busy rule would refuse it, it waits at the front of the queue
    // for the task to end instead of being refused.
    void PushOwn(std::string_view command);
    // True when the oldest command is the server's own and must wait for the busy rule.
    bool FrontWaits() const;
    // Takes the oldest command out into `command`; false when the queue is empty.
    bool Take(std::string &command);
    // Removes every queued command.
    void Clear()
    {
        m_commands.clear();
        m_own.clear();
    }
    bool Empty() const { return m_commands.empty(); }
    const std::deque<std::string> &Pending() const { return m_commands; }
    // True when a queued command mentions "TERMINATE": the end of the work waits behind the
    // command now being carried out.
    bool HoldsTerminate() const;
    // Removes the queued commands whose word is "TERMINATE".
    void DropTerminate();

    // ---- The drain
    // Starts a drain; false when one is already running.
    bool BeginDrain();
    void EndDrain() { m_draining = false; }
    bool Draining() const { return m_draining; }

    // ---- The busy rule
    // Above 0 exactly while a task has disabled posting or a synchronous send is waiting.
    int16_t BusyCount() const { return m_busyCount; }
    bool Busy() const { return m_busyCount > 0; }
    // True when the word is refused now: busy, and one of the busy-refused words.
    bool Refuses(std::string_view word) const;
    // A synchronous send begins (true) or ends (false).
    void SetBusy(bool busy);
    // A task disables posting while it runs, and enables it again at its end (which also
    // forgets the operator's touch).
    void DisablePosting();
    void EnablePosting();
    bool PostingDisabled() const { return m_postingDisabled; }
    // A new task agent starts with nothing outstanding.
    void ResetBusy() { m_busyCount = 0; }
    // True once when posting is disabled and the operator has not been asked yet.
    bool TestUserTouch();
    void ClearUserTouch() { m_userTouched = false; }

private:
    std::deque<std::string> m_commands;
    std::deque<bool> m_own; // beside m_commands: the server's own command
    bool m_draining = false;
    int16_t m_busyCount = 0;
    bool m_postingDisabled = false;
    bool m_userTouched = false;
};

} // namespace korvel
