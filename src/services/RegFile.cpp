/*
 * Reads and writes registry export text for the two hives the store knows. ParseRegText decodes
 * the input, checks the header line, joins continued hex lines and turns key and value lines into
 * RegOperation records tagged with their line number, stopping at the first error.
 * ApplyRegOperations replays those records on a ConfigStore in one transaction. ExportRegText
 * walks a subtree depth first and writes it in the same format, choosing quoted text, hex(1) or
 * hex for each value. The helpers convert between UTF-8, code points and UTF-16LE bytes.
 */
#include "services/RegFile.h"
#include "automation/TextUtil.h"
#include "services/TextEncoding.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <regex>

namespace korvel {

namespace {

// UTF-16LE bytes to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(const std::string &bytes)
{
    std::string out;
    // The loop bound ignores an odd trailing byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = static_cast<unsigned char>(bytes[i])
            | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t low = static_cast<unsigned char>(bytes[i + 2])
                | (static_cast<unsigned char>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                // Example: bytes 3D D8 00 DE give unit D83D and low DE00, so 0x10000 + (0x3D <<
                // 10) + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A high surrogate without a valid low one, or a lone low surrogate, becomes U+FFFD.
        if (unit >= 0xD800 && unit < 0xE000)
            unit = 0xFFFD;
        AppendUtf8(out, unit);
    }
    return out;
}

// Decodes UTF-8 into code points; false when the text is not valid UTF-8.
bool DecodeUtf8(const std::string &text, std::vector<uint32_t> &points)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the count of continuation bytes; a continuation byte or 0xF8 and
        // above as lead yields -1, which is rejected.
        int extra = c < 0x80     ? 0
            : (c & 0xE0) == 0xC0 ? 1
            : (c & 0xF0) == 0xE0 ? 2
            : (c & 0xF8) == 0xF0 ? 3
                                 : -1;
        // Fails when the sequence would run past the end of the text.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size())
            return false;
        // Keeps the lead byte's payload bits: 0x1F for a two-byte form, 0x0F for three and 0x07
        // for four.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        static const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF and
        // encoded surrogates.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            return false;
        points.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string Utf8ToUtf16Le(const std::vector<uint32_t> &points)
{
    std::string out;
    auto unit = [&](uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (uint32_t cp : points) {
        // Expects code points that DecodeUtf8 accepted. Example: U+1F600 minus 0x10000 is 0xF600,
        // giving units D83D and DE00, each written low byte first.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

bool ParseHive(const std::string &name, ConfigStore::Hive &hive)
{
    auto is = [&](const char *a) {
        // strcasecmp makes "hklm" and "HKLM" equal.
        return strcasecmp(name.c_str(), a) == 0;
    };
    if (is("HKEY_LOCAL_MACHINE") || is("HKLM")) {
        hive = ConfigStore::Hive::Machine;
        return true;
    }
    if (is("HKEY_CLASSES_ROOT") || is("HKCR")) {
        hive = ConfigStore::Hive::Classes;
        return true;
    }
    return false;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(const std::string &text, size_t &pos, std::string &out)
{
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"')
            return true;
        if (c == '\\' && pos < text.size() && (text[pos] == '\\' || text[pos] == '"')) {
            out += text[pos++];
            continue;
        }
        out += c;
    }
    return false;
}

bool ParseHexBytes(const std::string &text, std::string &bytes)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ','))
            ++i;
        if (i >= text.size())
            break;
        // Each byte needs two hex digits. Example: "01,ab, ff" gives three bytes; "1,2" fails, and
        // so does "abc", since 'c' follows "ab" directly. Empty text gives no bytes and succeeds.
        if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i]))
            || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return false;
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
        i += 2;
        if (i < text.size() && text[i] != ',' && text[i] != ' ' && text[i] != '\t')
            return false;
    }
    return true;
}

// Value data after "=": the text it stands for, or delete.
bool ParseData(const std::string &raw, std::string &data, bool &remove, std::string &why)
{
    const std::string text = std::string(TrimBlanks(raw));
    remove = false;
    if (text == "-") {
        remove = true;
        return true;
    }
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        // Text after the closing quote, other than blanks, makes the value malformed.
        if (!ReadQuoted(text, pos, data) || !TrimBlanks(text.substr(pos)).empty()) {
            why = "unterminated or malformed text value";
            return false;
        }
        return true;
    }
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        why = "unknown value data '" + text + "'";
        return false;
    }
    std::string type = text.substr(0, colon);
    for (char &c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string rest = text.substr(colon + 1);
    if (type == "dword") {
        const std::string digits = std::string(TrimBlanks(rest));
        // At most eight hex digits, so the number fits 32 bits; it is stored as decimal text, so
        // "dword:0000001f" becomes "31".
        if (digits.empty() || digits.size() > 8
            || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            why = "malformed dword value";
            return false;
        }
        data = std::to_string(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
        return true;
    }
    std::string bytes;
    // The type is lowercased first, so "HEX(2)" matches; plain hex and hex(n) with one to eight
    // hex digits are accepted.
    static const std::regex hexType("hex(\\([0-9a-f]{1,8}\\))?");
    if (!std::regex_match(type, hexType) || !ParseHexBytes(rest, bytes)) {
        why = "malformed value data of type " + type;
        return false;
    }
    // Types 1, 2 and 7 are decoded as UTF-16LE text, and others keep their raw bytes. Example:
    // hex(1):41,00,00,00 becomes "A"; inner NULs of hex(7) survive.
    if (type == "hex(1)" || type == "hex(2)" || type == "hex(7)") {
        // The data ends with one terminating NUL; any before it belong to the text.
        std::string utf8 = Utf16LeToUtf8(bytes);
        if (!utf8.empty() && utf8.back() == '\0')
            utf8.pop_back();
        data = utf8;
    } else {
        data = bytes;
    }
    return true;
}

// Mirrors ReadQuoted: only quotes and backslashes get a backslash.
void AppendQuoted(std::string &out, const std::string &text)
{
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

void AppendHex(std::string &out, const char *type, const std::string &bytes, size_t prefixWidth)
{
    out += type;
    // Starts counting at prefixWidth, the width of the "name=" head already on the line.
    size_t column = prefixWidth + std::strlen(type);
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
        out += hex;
        column += 2;
        if (i + 1 < bytes.size()) {
            out += ',';
            ++column;
            // Past column 76, the line breaks after the comma with a backslash, CRLF and a
            // two-space indent, which is the continuation ParseRegText joins back.
            if (column > 76) {
                out += "\\\r\n  ";
                column = 2;
            }
        }
    }
}

bool HasControlCharacters(const std::vector<uint32_t> &points)
{
    for (uint32_t cp : points)
        if (cp < 0x20 && cp != '\t')
            return true;
    return false;
}

} // namespace

const char *HiveName(ConfigStore::Hive hive)
{
    // Any hive other than Machine is named as the classes root.
    return hive == ConfigStore::Hive::Machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CLASSES_ROOT";
}

bool ParseRegText(const std::string &input, std::vector<RegOperation> &operations,
                  std::string &error)
{
    std::string text;
    // An FF FE byte-order mark means UTF-16LE, and an EF BB BF mark is dropped; any other input is
    // used as it is.
    if (input.size() >= 2 && static_cast<unsigned char>(input[0]) == 0xFF
        && static_cast<unsigned char>(input[1]) == 0xFE)
        text = Utf16LeToUtf8(input.substr(2));
    else if (input.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text = input.substr(3);
    else
        text = input;

    std::vector<std::string> lines;
    // The <= keeps the piece after the last newline, so "a\n" gives the lines "a" and "".
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }

    auto fail = [&](size_t lineIndex, const std::string &why) {
        // Reports 1-based line numbers of the decoded text.
        error = "line " + std::to_string(lineIndex + 1) + ": " + why;
        return false;
    };

    size_t i = 0;
    while (i < lines.size() && TrimBlanks(lines[i]).empty())
        ++i;
    if (i == lines.size()
        || (TrimBlanks(lines[i]) != "Windows Registry Editor Version 5.00"
            && TrimBlanks(lines[i]) != "REGEDIT4"))
        return fail(i < lines.size() ? i : 0, "not a registry file (no header line)");

    bool haveKey = false;
    bool keyDeleted = false;
    ConfigStore::Hive hive = ConfigStore::Hive::Machine;
    std::string keyPath;
    for (++i; i < lines.size(); ++i) {
        // first keeps the starting line, so errors and RegOperation.line point there even after
        // continuation lines are joined.
        const size_t first = i;
        std::string line = std::string(TrimBlanks(lines[i]));
        if (line.empty() || line[0] == ';')
            continue;
        // Hex data goes on over lines that end with a backslash.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos
               && i + 1 < lines.size()) {
            line.pop_back();
            line += TrimBlanks(lines[++i]);
        }
        if (line[0] == '[') {
            if (line.back() != ']')
                return fail(first, "key line without closing ']'");
            std::string full = line.substr(1, line.size() - 2);
            // A leading '-' in "[-HKCR\X]" marks the key for deletion; the hive is the text before
            // the first backslash.
            keyDeleted = !full.empty() && full[0] == '-';
            if (keyDeleted)
                full.erase(0, 1);
            const size_t slash = full.find('\\');
            const std::string hiveName = full.substr(0, slash);
            if (!ParseHive(hiveName, hive))
                return fail(first, "unknown hive '" + hiveName + "'");
            keyPath = slash == std::string::npos ? "" : full.substr(slash + 1);
            haveKey = true;
            RegOperation op {keyDeleted ? RegOperation::Kind::DeleteKey
                                        : RegOperation::Kind::CreateKey,
                             hive,
                             keyPath,
                             {},
                             {},
                             static_cast<int>(first + 1)};
            // A deleted key must name a path; "[-HKLM]" is refused.
            if (keyDeleted && keyPath.empty())
                return fail(first, "a whole hive cannot be deleted");
            operations.push_back(std::move(op));
            continue;
        }
        if (!haveKey)
            return fail(first, "value outside a key");
        std::string name;
        size_t pos = 0;
        // "@" is the unnamed value, whose name stays "".
        if (line[0] == '@') {
            pos = 1;
        } else if (line[0] == '"') {
            if (!ReadQuoted(line, pos, name))
                return fail(first, "unterminated value name");
        } else {
            return fail(first, "expected a key, a value or a comment");
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size() || line[pos] != '=')
            return fail(first, "expected '=' after the value name");
        std::string data;
        bool remove = false;
        std::string why;
        if (!ParseData(line.substr(pos + 1), data, remove, why))
            return fail(first, why);
        // Values under a deleted key are still parsed, so their errors are reported, but they add
        // no operation.
        if (keyDeleted)
            continue; // values of a deleted key are ignored
        operations.push_back(
            {remove ? RegOperation::Kind::DeleteValue : RegOperation::Kind::SetValue, hive, keyPath,
             name, data, static_cast<int>(first + 1)});
    }
    return true;
}

bool ApplyRegOperations(ConfigStore &store, const std::vector<RegOperation> &operations,
                        std::string &error)
{
    auto createPath = [&](ConfigStore::Hive hive, const std::string &path) {
        return store.CreatePath(store.HiveKey(hive), path);
    };
    const bool ok = store.Transaction([&] {
        for (const auto &op : operations) {
            const std::string where = "line " + std::to_string(op.line) + ": ";
            switch (op.kind) {
            case RegOperation::Kind::CreateKey:
                // Creates every missing level of the path.
                if (!createPath(op.hive, op.path)) {
                    error = where + "cannot create key " + op.path + ": " + store.LastError();
                    return false;
                }
                break;
            case RegOperation::Kind::DeleteKey:
                // The result is ignored, so deleting a missing key is no error.
                store.DeletePath(store.HiveKey(op.hive), op.path);
                break;
            case RegOperation::Kind::SetValue: {
                // Setting a value creates its key path first if needed.
                auto key = createPath(op.hive, op.path);
                if (!key || !store.SetValue(*key, op.name, op.data)) {
                    error = where + "cannot set value " + op.name + ": " + store.LastError();
                    return false;
                }
                break;
            }
            case RegOperation::Kind::DeleteValue:
                // A missing key or value is silently skipped.
                if (auto key = store.FindPath(store.HiveKey(op.hive), op.path))
                    store.DeleteValue(*key, op.name);
                break;
            }
        }
        // The first failing operation ends the loop with error set, and the lambda returns false.
        return true;
    });
    // When the transaction fails without an operation having set error, the store's own error is
    // used.
    if (!ok && error.empty())
        error = store.LastError();
    return ok;
}

bool ExportRegText(ConfigStore &store, ConfigStore::Hive hive, const std::string &path,
                   std::string &text)
{
    auto top = store.FindPath(store.HiveKey(hive), path);
    // A missing path returns false and leaves text untouched.
    if (!top)
        return false;
    text = "Windows Registry Editor Version 5.00\r\n\r\n";
    auto writeKey = [&](ConfigStore::KeyId key, const std::string &keyPath) {
        text += "[" + std::string(HiveName(hive)) + (keyPath.empty() ? "" : "\\") + keyPath
            + "]\r\n";
        for (const auto &[name, data] : store.Values(key)) {
            std::string head;
            if (name.empty())
                head = "@";
            else
                AppendQuoted(head, name);
            head += "=";
            text += head;
            std::vector<uint32_t> points;
            // Data that is not valid UTF-8 is written as raw hex:. Text with control characters
            // becomes UTF-16LE plus one terminating NUL as hex(1), which ParseData strips again on
            // import. Everything else is quoted.
            if (!DecodeUtf8(data, points)) {
                AppendHex(text, "hex:", data, head.size());
            } else if (HasControlCharacters(points)) {
                points.push_back(0);
                AppendHex(text, "hex(1):", Utf8ToUtf16Le(points), head.size());
            } else {
                AppendQuoted(text, data);
            }
            text += "\r\n";
        }
        text += "\r\n";
    };
    // Normalise the path the way it is stored (names as spelled in the store).
    std::string stored;
    ConfigStore::KeyId key = store.HiveKey(hive);
    // Matches each component case-insensitively against the subkeys, so the key lines show the
    // names as the store spells them.
    for (const auto &wanted : SplitNonEmpty(path, '\\')) {
        for (const auto &name : store.Subkeys(key)) {
            if (EqualsNoCase(name, wanted)) {
                stored += (stored.empty() ? "" : "\\") + name;
                key = *store.FindChild(key, name);
                break;
            }
        }
    }
    // Depth first in name order, from a list of pending keys rather than by recursion, so
    // that a tree of any depth is written.
    std::vector<std::pair<ConfigStore::KeyId, std::string>> pending {{*top, stored}};
    while (!pending.empty()) {
        auto [key, keyPath] = std::move(pending.back());
        pending.pop_back();
        writeKey(key, keyPath);
        const auto children = store.Children(key);
        // Children are pushed in reverse so that popping visits them in the order Children
        // returned them.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(child->first,
                                 keyPath.empty() ? child->second : keyPath + "\\" + child->second);
    }
    return true;
}

} // namespace korvel
