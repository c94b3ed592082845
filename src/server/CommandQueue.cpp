/*
 * Keeps the queue in two parallel deques, one for command text and one for the own-flag. Every
 * push and removal changes both together, so index i means the same command in each. FrontWaits,
 * Take and the busy counter together let the drain stop at a server-posted command that the busy
 * rule would refuse, until the task ends. The drain flag blocks re-entry.
 */
#include "server/CommandQueue.h"

#include "automation/TextUtil.h"
#include "server/TextCommand.h"

#include <algorithm>
#include <cstddef>

namespace korvel {

void CommandQueue::Push(std::string_view command)
{
    m_commands.emplace_back(TrimSpaces(command));
    m_own.push_back(false);
}

void CommandQueue::PushOwn(std::string_view command)
{
    m_commands.emplace_back(TrimSpaces(command));
    m_own.push_back(true);
}

bool CommandQueue::FrontWaits() const
{
    return !m_commands.empty() && m_own.front()
        && Refuses(SplitTextCommand(m_commands.front()).word);
}

bool CommandQueue::Take(std::string &command)
{
    if (m_commands.empty())
        return false;
    command = std::move(m_commands.front());
    m_commands.pop_front();
    m_own.pop_front();
    return true;
}

bool CommandQueue::HoldsTerminate() const
{
    return std::any_of(m_commands.begin(), m_commands.end(), [](const std::string &command) {
        // This is a substring match, unlike DropTerminate, so a command such as "EDIT
        // TERMINATE.PRG" also counts.
        return command.find("TERMINATE") != std::string::npos;
    });
}

void CommandQueue::DropTerminate()
{
    // Walks from the back, so erasing index i leaves the indices still to visit unchanged.
    for (size_t i = m_commands.size(); i-- > 0;) {
        if (SplitTextCommand(m_commands[i]).word == "TERMINATE") {
            m_commands.erase(m_commands.begin() + static_cast<std::ptrdiff_t>(i));
            m_own.erase(m_own.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool CommandQueue::BeginDrain()
{
    if (m_draining)
        return false;
    m_draining = true;
    return true;
}

bool CommandQueue::Refuses(std::string_view word) const
{
    return Busy() && IsBusyRefused(word);
}

void CommandQueue::SetBusy(bool busy)
{
    if (busy)
        ++m_busyCount;
    else
        --m_busyCount;
}

void CommandQueue::DisablePosting()
{
    // Disabled posting counts as one busy hold, which EnablePosting undoes, alongside the holds
    // from SetBusy.
    ++m_busyCount;
    m_postingDisabled = true;
}

void CommandQueue::EnablePosting()
{
    --m_busyCount;
    m_postingDisabled = false;
    m_userTouched = false;
}

bool CommandQueue::TestUserTouch()
{
    if (!m_postingDisabled || m_userTouched)
        return false;
    m_userTouched = true;
    return true;
}

} // namespace korvel
