/*
 * Splits a task line into blank-separated tokens and sorts them. Tokens starting with "/" become
 * options keyed by their upper-case name, the first other token is the ProgID and the rest are
 * words in order. Has and Option upper-case the name asked for, so option names match in any case,
 * while values and words keep their case until Word upper-cases the first word. Nested reparses
 * one option's value as a line of its own.
 */
#include "sim/SimTaskLine.h"
#include "automation/TextUtil.h"

#include <cctype>

namespace korvel::sim {

namespace {

// Blank-separated tokens; a double-quoted stretch belongs to its token, quotes removed.
std::vector<std::string> Tokens(const std::string &text)
{
    std::vector<std::string> tokens;
    std::string current;
    // any marks a token as started even when it has no characters yet, so a pair of empty quotes
    // yields an empty token.
    bool quoted = false, any = false;
    for (char c : text) {
        // A quote only toggles blank-splitting: /MEASURE="X //NOCODE" becomes the single token
        // /MEASURE=X //NOCODE.
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any)
                tokens.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        tokens.push_back(current);
    return tokens;
}

} // namespace

SimTaskLine SimTaskLine::Parse(const std::string &text)
{
    SimTaskLine line;
    for (const std::string &token : Tokens(text)) {
        if (!token.empty() && token[0] == '/') {
            size_t equals = token.find('=');
            // The name lies between the "/" and the first "=", the value after it: "/measure=X"
            // stores MEASURE -> X, "/NOCODE" stores NOCODE -> "", and a repeated option keeps its
            // last value.
            std::string name = UpperAscii(
                token.substr(1, equals == std::string::npos ? std::string::npos : equals - 1));
            line.options[name] = equals == std::string::npos ? "" : token.substr(equals + 1);
        } else if (line.progId.empty()) {
            line.progId = token;
        } else {
            line.words.push_back(token);
        }
    }
    return line;
}

bool SimTaskLine::Has(const std::string &option) const
{
    return options.count(UpperAscii(option)) != 0;
}

std::string SimTaskLine::Option(const std::string &option) const
{
    auto found = options.find(UpperAscii(option));
    return found == options.end() ? std::string() : found->second;
}

std::string SimTaskLine::Word() const
{
    return words.empty() ? std::string() : UpperAscii(words.front());
}

SimTaskLine SimTaskLine::Nested(const std::string &option) const
{
    std::string value = Option(option);
    std::string single;
    for (size_t i = 0; i < value.size(); ++i) {
        // The value "PLANE //NOCODE" becomes "PLANE /NOCODE", which parses to ProgID PLANE with
        // the NOCODE flag.
        if (value[i] == '/' && i + 1 < value.size() && value[i + 1] == '/')
            continue; // "//X" becomes "/X"
        single += value[i];
    }
    return Parse(single);
}

} // namespace korvel::sim
