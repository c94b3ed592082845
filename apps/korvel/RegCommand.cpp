// korvel reg: the configuration store from the shell.
#include "Commands.h"

#include "automation/NumberedError.h"
#include "services/AtomicFile.h"
#include "services/ConfigStore.h"
#include "services/RegEntry.h"
#include "services/RegFile.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace korvel::cli {

namespace {

// Implements the reg subcommand over the ConfigStore. RunReg pulls out the --classes flag, rejects
// other long options, takes the first remaining word as the command, opens the default store and
// handles each command inline. A RegEntry turns each KEY argument into a full path. It is rooted
// at RegEntry::kRoot in the machine hive, or at the empty root of the classes hive when --classes
// is given. Keys are looked up from the hive's key with FindPath. A NumberedError thrown while a
// command runs becomes a failure message that includes the store's last error.
const char *const kRegUsage
    = "usage: korvel reg [--classes] COMMAND ARGUMENTS\n"
      "\n"
      "  get KEY VALUE          print the value's text\n"
      "  set KEY VALUE DATA     store DATA (the key is created; empty DATA deletes the value)\n"
      "  list KEY               the subkeys, then the values as NAME=DATA\n"
      "  delete KEY [VALUE]     delete the value, or the key with everything below it\n"
      "  import FILE            apply a .reg file (\"-\" = standard input), all or nothing\n"
      "  export KEY [FILE]      write KEY and everything below it as a .reg file\n"
      "\n"
      "KEY is relative to SOFTWARE\\Wendlemark, with \"\\\" separators (\"\" = that key itself);\n"
      "--classes makes it relative to the class root. VALUE \"@\" is the unnamed value.\n"
      "Exit status: 0 success, 1 the key or value does not exist or the store refused,\n"
      "2 usage error. The store file is $KORVEL_REGISTRY (default\n"
      "$XDG_DATA_HOME/korvel/registry.sqlite3).\n";

int Usage(const std::string &problem)
{
    return UsageError("reg", problem, kRegUsage);
}

int Fail(const std::string &message)
{
    return Failure("reg", message);
}

// Maps "@" to the empty name, which stands for the unnamed value. Shown does the reverse, so list
// prints the unnamed value as "@=DATA".
std::string ValueName(const std::string &arg)
{
    return arg == "@" ? std::string() : arg;
}

std::string Shown(const std::string &name)
{
    return name.empty() ? "@" : name;
}

} // namespace

int RunReg(const std::vector<std::string> &all)
{
    if (WantsHelp(all)) {
        std::fputs(kRegUsage, stdout);
        return kSuccess;
    }
    bool classes = false;
    std::vector<std::string> args;
    // Options may appear anywhere, so "reg get --classes K V" works. A bare "--" or a single-dash
    // word has at most two leading dashes' worth of length checks failing and is kept as an
    // argument.
    for (const auto &arg : all) {
        if (arg == "--classes")
            classes = true;
        else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0)
            return Usage("unknown option " + arg);
        else
            args.push_back(arg);
    }
    if (args.empty())
        return Usage("no command given");
    // A copy, not a reference: the erase below shifts the vector, and a reference to args[0] would
    // then see the old args[1].
    const std::string command = args[0];
    args.erase(args.begin());

    // The store is opened before the command name is checked. With an unusable store, an unknown
    // command therefore reports the store error rather than a usage error.
    auto store = ConfigStore::Default();
    if (!store->IsUsable())
        return Fail(store->LastError());
    const auto hive = classes ? ConfigStore::Hive::Classes : ConfigStore::Hive::Machine;
    const std::string root = classes ? "" : RegEntry::kRoot;
    const RegEntry rooted(store, hive, root);
    auto full = [&](const std::string &key) {
        return rooted.FullPath(key);
    };
    // Returns an empty result when the path does not exist. Each command turns that into "no key".
    auto findKey = [&](const std::string &key) {
        return store->FindPath(store->HiveKey(hive), full(key));
    };
    // Both bounds are inclusive. count(1, 2) accepts "delete K" and "delete K V".
    auto count = [&](size_t low, size_t high) {
        return args.size() >= low && args.size() <= high;
    };

    try {
        if (command == "get") {
            if (!count(2, 2))
                return Usage("get takes KEY VALUE");
            auto key = findKey(args[0]);
            if (!key)
                return Fail("no key '" + args[0] + "'");
            auto value = store->GetValue(*key, ValueName(args[1]));
            if (!value)
                return Fail("no value '" + args[1] + "' in key '" + args[0] + "'");
            // The value text is written raw by its size, then followed by a newline.
            std::fwrite(value->data(), 1, value->size(), stdout);
            std::fputc('\n', stdout);
            return kSuccess;
        }
        if (command == "set") {
            if (!count(3, 3))
                return Usage("set takes KEY VALUE DATA");
            RegEntry entry(store, hive, root);
            // The key and its value in one write: an interrupted set leaves neither.
            if (!store->Transaction([&] {
                    entry.CreateKey(args[0]);
                    entry.SetString(ValueName(args[1]), args[2]);
                    return true;
                }))
                return Fail(store->LastError());
            return kSuccess;
        }
        if (command == "list") {
            if (!count(1, 1))
                return Usage("list takes KEY");
            auto key = findKey(args[0]);
            if (!key)
                return Fail("no key '" + args[0] + "'");
            for (const auto &name : store->Subkeys(*key))
                std::printf("%s\n", name.c_str());
            // Subkeys are printed first, then the values. Lines without "=" are therefore subkeys.
            for (const auto &[name, data] : store->Values(*key))
                std::printf("%s=%s\n", Shown(name).c_str(), data.c_str());
            return kSuccess;
        }
        if (command == "delete") {
            if (!count(1, 2))
                return Usage("delete takes KEY [VALUE]");
            // Rejects a KEY made only of backslashes, or the empty KEY, because either names the
            // root itself. This applies only when no VALUE is given, so "delete "" @" may still
            // remove a value of the root key.
            if (args.size() == 1 && args[0].find_first_not_of('\\') == std::string::npos)
                return Usage("the root key cannot be deleted");
            auto key = findKey(args[0]);
            if (!key)
                return Fail("no key '" + args[0] + "'");
            if (args.size() == 2) {
                // The value's existence is checked first, so a missing value gets the "no value"
                // message and not whatever DeleteValue leaves in LastError.
                if (!store->GetValue(*key, ValueName(args[1])))
                    return Fail("no value '" + args[1] + "' in key '" + args[0] + "'");
                if (!store->DeleteValue(*key, ValueName(args[1])))
                    return Fail(store->LastError());
                return kSuccess;
            }
            // When the store gives no error text, a generic message is used instead of an empty
            // one.
            if (!store->DeletePath(store->HiveKey(hive), full(args[0])))
                return Fail(store->LastError().empty() ? "cannot delete '" + args[0] + "'"
                                                       : store->LastError());
            return kSuccess;
        }
        if (command == "import") {
            if (!count(1, 1))
                return Usage("import takes FILE");
            std::string text;
            if (args[0] == "-") {
                // "-" reads all of standard input until end of file.
                text.assign(std::istreambuf_iterator<char>(std::cin), {});
            } else if (!ReadWholeFile(args[0], text)) {
                return Fail("cannot read " + args[0]);
            }
            std::vector<RegOperation> operations;
            std::string error;
            // The whole text is parsed before anything is applied, so a syntax error leaves the
            // store untouched.
            if (!ParseRegText(text, operations, error))
                return Fail(args[0] + ": " + error);
            if (!ApplyRegOperations(*store, operations, error))
                return Fail(args[0] + ": " + error + " (nothing was imported)");
            return kSuccess;
        }
        if (command == "export") {
            if (!count(1, 2))
                return Usage("export takes KEY [FILE]");
            std::string text;
            // The text is built in full first. A missing key fails before any output file is
            // created.
            if (!ExportRegText(*store, hive, full(args[0]), text))
                return Fail("no key '" + args[0] + "'");
            if (args.size() == 1 || args[1] == "-") {
                std::fwrite(text.data(), 1, text.size(), stdout);
                return kSuccess;
            }
            std::string error;
            // Replaces the file atomically, so a failed export does not leave a half-written file.
            if (!WriteFileAtomically(args[1], text, &error))
                return Fail(error);
            return kSuccess;
        }
    } catch (const NumberedError &error) {
        // The store's last error, when there is one, is added because the numbered error alone may
        // not say which operation of the store failed.
        std::string message = error.Description() + " (" + error.Source() + ")";
        if (!store->LastError().empty())
            message += ": " + store->LastError();
        return Fail(message);
    }
    // Reached only for a command name none of the branches above handles.
    return Usage("unknown command '" + command + "'");
}

} // namespace korvel::cli
