// korvel text: a localised operator text by its id, for translators and administrators.
#include "Commands.h"

#include "automation/NumberedError.h"
#include "automation/Variant.h"
#include "services/StringRes.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace korvel::cli {

namespace {

// Printed on --help and after every usage error of text.
const char *const kTextUsage
    = "usage: korvel text ID [ARG ...] [--language LCID]\n"
      "\n"
      "Prints the operator text ID with %0%, %1%, ... replaced by the ARGs, in the language\n"
      "LCID (a Windows language id: 1033 English, 1031 German, ...; default: the configured\n"
      "DefaultLanguage). Exit status: 0 printed, 1 the text or its table does not exist\n"
      "(what the program would show is printed anyway), 2 usage error.\n";

int Usage(const std::string &problem)
{
    return UsageError("text", problem, kTextUsage);
}

// Accepts whatever Variant treats as numeric and converts it with ToLong; a non-numeric text or a
// NumberedError from Variant gives false and leaves value unchanged.
bool ParseInt(const std::string &text, int32_t &value)
{
    try {
        Variant v(text);
        if (!v.IsNumeric())
            return false;
        value = v.ToLong();
        return true;
    } catch (const NumberedError &) {
        return false;
    }
}

} // namespace

int RunText(const std::vector<std::string> &all)
{
    if (WantsHelp(all)) {
        std::fputs(kTextUsage, stdout);
        return kSuccess;
    }
    std::optional<int32_t> language;
    std::vector<std::string> args;
    // --language may appear anywhere and the last one wins; every other argument is positional,
    // with the id first.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "--language") {
            int32_t lcid = 0;
            if (i + 1 >= all.size() || !ParseInt(all[i + 1], lcid))
                return Usage("--language takes a language id");
            language = lcid;
            ++i;
        } else {
            args.push_back(all[i]);
        }
    }
    if (args.empty())
        return Usage("no text id given");
    // Eleven is the id plus ten arguments, %0% to %9%.
    if (args.size() > 11)
        return Usage("at most ten arguments");
    int32_t id = 0;
    if (!ParseInt(args[0], id))
        return Usage("'" + args[0] + "' is not a text id");

    // Without --language, the configured language is applied before the text is looked up.
    const int32_t lcid = language ? *language : ConfiguredLanguage();
    ApplyStartupLanguage(lcid);
    std::vector<std::optional<Variant>> arguments;
    for (size_t i = 1; i < args.size(); ++i)
        arguments.emplace_back(Variant(args[i]));
    try {
        // The text is printed before the lookups, so a missing table or entry still shows what the
        // program would display, and then the command fails.
        std::printf("%s\n", GetResStringFormat(id, arguments).c_str());
        // A zero handle means there is no table for this id.
        const int32_t handle = FindResLibrary(id);
        if (!handle)
            return Failure("text", "no table " + ResLibraryName(id, LanguageCode(lcid)));
        std::string ignored;
        // The table exists but has no entry for the id; the looked-up text itself is not used.
        if (!LookupResLibrary(handle, id, ignored))
            return Failure("text", "text " + std::to_string(id) + " is missing");
    } catch (const NumberedError &error) {
        // A NumberedError from the formatting or the lookups is reported with its description and
        // source, and the status is Failure's.
        return Failure("text", error.Description() + " (" + error.Source() + ")");
    }
    return kSuccess;
}

} // namespace korvel::cli
