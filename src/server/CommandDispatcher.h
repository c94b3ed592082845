#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvel {

// The table from command word to handler: the one place that knows the whole text-command
// vocabulary. Words compare exactly, letter case included. A row may ask for the restart check
// (after it the controller looks whether its task agent still exists).
class CommandDispatcher
{
public:
    using Handler = std::function<void(const std::string &argument)>;

    enum class Outcome {
        Unknown, // no row for the word ("NOP" among them): nothing was done
        Done,
        RestartCheck, // done; the row asks for the restart check
    };

    // Adds the row of a word; a later row for the same word replaces the earlier one.
    void Add(std::string word, Handler handler, bool restartCheck = false);
    bool Knows(std::string_view word) const;
    // Carries out the handler of the word with the argument; what it throws goes to the caller.
    Outcome Dispatch(const std::string &word, const std::string &argument) const;

private:
    struct Row
    {
        Handler handler;
        bool restartCheck = false;
    };
    std::unordered_map<std::string, Row> m_rows;
};

} // namespace korvel
