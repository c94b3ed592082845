#pragma once

#include <map>
#include <string>
#include <vector>

namespace korvel::sim {

// A task line as the simulated host reads it: the ProgID, the task's words and its "/"
// options. An option is a flag ("/NOCODE") or a name with a value ("/MEASURE=X"); a value in
// double quotes may hold blanks and options for the component it names, written with "//".
struct SimTaskLine
{
    std::string progId;
    std::vector<std::string> words;
    std::map<std::string, std::string> options; // upper-case name -> value ("" for a flag)

    static SimTaskLine Parse(const std::string &text);

    bool Has(const std::string &option) const;
    std::string Option(const std::string &option) const;
    // The first word in upper case, "" when there is none.
    std::string Word() const;
    // The line of the component named by an option's value, its "//" options made single.
    SimTaskLine Nested(const std::string &option) const;
};

} // namespace korvel::sim
