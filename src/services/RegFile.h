#pragma once

#include "services/ConfigStore.h"

#include <string>
#include <vector>

namespace korvel {

// The .reg text format of settings files: a header line ("Windows Registry Editor Version 5.00"
// or "REGEDIT4"), key lines "[HKEY_LOCAL_MACHINE\path]" ("[-...]" deletes the key), and value
// lines "name"="text" or @="text" (the unnamed value), "name"=- (delete), dword:, hex(1):,
// hex(2):, hex(7): and hex: data. Every value is stored as text: dword data as its decimal
// number, hex(1)/hex(2) as the UTF-16 text they hold, other hex data as its bytes. Lines starting
// with ";" are comments; hex data may continue over lines ending in "\". Files in UTF-8 (with or
// without a byte-order mark) and in UTF-16LE with its mark are read. Only the machine hive
// (HKEY_LOCAL_MACHINE, HKLM) and the class hive (HKEY_CLASSES_ROOT, HKCR) exist.

struct RegOperation
{
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind;
    ConfigStore::Hive hive;
    std::string path; // below the hive
    std::string name; // value name, "" = unnamed value
    std::string data;
    int line = 0; // line of the file it came from
};

// Parses the text; false with "line N: reason" in error when it is not valid.
bool ParseRegText(const std::string &text, std::vector<RegOperation> &operations,
                  std::string &error);

// Applies the operations in one transaction: all or nothing. False with the reason in error.
bool ApplyRegOperations(ConfigStore &store, const std::vector<RegOperation> &operations,
                        std::string &error);

// The key path (below the hive) and everything below it as .reg text, CRLF line ends.
// False when the key does not exist.
bool ExportRegText(ConfigStore &store, ConfigStore::Hive hive, const std::string &path,
                   std::string &text);

// The hive's name in .reg files.
const char *HiveName(ConfigStore::Hive hive);

} // namespace korvel
