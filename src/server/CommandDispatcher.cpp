/*
 * Maps each exact command word to a handler and a restart flag. Add fills the map; Dispatch looks
 * a word up, runs a copy of its row and reports Unknown, Done or RestartCheck.
 */
#include "server/CommandDispatcher.h"

#include <cassert>

namespace korvel {

void CommandDispatcher::Add(std::string word, Handler handler, bool restartCheck)
{
    assert(handler && !word.empty());
    m_rows[std::move(word)] = Row {std::move(handler), restartCheck};
}

bool CommandDispatcher::Knows(std::string_view word) const
{
    // The map has no transparent hash, so the view is copied into a std::string key for the
    // lookup.
    return m_rows.find(std::string(word)) != m_rows.end();
}

CommandDispatcher::Outcome CommandDispatcher::Dispatch(const std::string &word,
                                                       const std::string &argument) const
{
    const auto found = m_rows.find(word);
    if (found == m_rows.end())
        return Outcome::Unknown;
    // A handler may add rows; its own row must outlive the call.
    const Row row = found->second;
    row.handler(argument);
    return row.restartCheck ? Outcome::RestartCheck : Outcome::Done;
}

} // namespace korvel
