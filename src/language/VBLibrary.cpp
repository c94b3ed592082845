/*
 * Keeps parsed procedures in insertion order, found by 1-based index or by name regardless of
 * ASCII case, and reads them from module files. Parallel vectors hold each procedure, its folded
 * key and its hash; m_slots is an open-addressing table of index+1 entries (0 empty) with linear
 * probing, sized a power of two, at least 16 and at least twice the procedure count. Adding fills
 * one slot or rebuilds the table once it would pass half full; removing always rebuilds it.
 * LoadModuleText turns each declaration into a procedure, reading its body from the same reader,
 * and adds it at once.
 */
#include "language/VBLibrary.h"

#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "language/ModuleText.h"
#include "language/VBScan.h"

#include <cstdint>
#include <string_view>

namespace korvel {

namespace {

char Fold(char c)
{
    // Only ASCII A-Z are folded; other bytes, non-ASCII letters included, compare exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// FNV-1a of the ASCII-folded name.
uint32_t FoldedHash(std::string_view name)
{
    // The standard 32-bit FNV offset basis and prime; unsigned multiplication wraps as the hash
    // expects.
    uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(Fold(c))) * 16777619u;
    return hash;
}

// True when name, folded, is the folded key.
bool MatchesKey(std::string_view key, std::string_view name)
{
    // Only name is folded here; the key is stored folded already.
    if (key.size() != name.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (Fold(name[i]) != key[i])
            return false;
    return true;
}

} // namespace

void VBLibrary::Clear()
{
    m_procedures.clear();
    m_keys.clear();
    m_hashes.clear();
    m_slots.clear();
}

VBProcedureRef VBLibrary::GetSub(const std::string &name) const
{
    const size_t index = IndexOf(name);
    return index == std::string::npos ? nullptr : m_procedures[index];
}

VBProcedureRef VBLibrary::GetSub(int32_t index) const
{
    // Indexes count from 1; outside 1..Count gives null rather than raising.
    if (index < 1 || index > Count())
        return nullptr;
    return m_procedures[static_cast<size_t>(index - 1)];
}

VBProcedureRef VBLibrary::Item(const std::string &name) const
{
    VBProcedureRef procedure = GetSub(name);
    // Item raises where GetSub gives null: an unknown name as an invalid procedure call, a bad
    // index as a subscript error.
    if (!procedure)
        throw NumberedError::Vb(VbError::InvalidProcedureCall, "VBLibrary.Item");
    return procedure;
}

VBProcedureRef VBLibrary::Item(int32_t index) const
{
    VBProcedureRef procedure = GetSub(index);
    if (!procedure)
        throw NumberedError::Vb(VbError::SubscriptOutOfRange, "VBLibrary.Item");
    return procedure;
}

void VBLibrary::Remove(const std::string &name)
{
    const size_t index = IndexOf(name);
    if (index == std::string::npos)
        throw NumberedError::Vb(VbError::InvalidProcedureCall, "VBLibrary.Remove");
    Remove(static_cast<int32_t>(index + 1));
}

void VBLibrary::Remove(int32_t index)
{
    if (index < 1 || index > Count())
        throw NumberedError::Vb(VbError::SubscriptOutOfRange, "VBLibrary.Remove");
    const auto position = static_cast<ptrdiff_t>(index - 1);
    m_procedures.erase(m_procedures.begin() + position);
    m_keys.erase(m_keys.begin() + position);
    m_hashes.erase(m_hashes.begin() + position);
    // Erasing shifts later indexes down, making their slot entries stale; a full rebuild also
    // avoids emptying one slot, which would cut linear probe chains.
    Reindex(); // later indexes have moved
}

void VBLibrary::Add(VBProcedureRef procedure)
{
    // Null procedures and names already present are ignored without error, unlike AddUnique.
    if (!procedure || IndexOf(procedure->Name()) != std::string::npos)
        return;
    AddUnique(std::move(procedure));
}

void VBLibrary::AddUnique(VBProcedureRef procedure)
{
    if (IndexOf(procedure->Name()) != std::string::npos)
        throw NumberedError::Vb(VbError::KeyAlreadyAssociated, "VBLibrary.LoadModule");
    m_keys.push_back(FoldCase(procedure->Name()));
    m_hashes.push_back(FoldedHash(procedure->Name()));
    m_procedures.push_back(std::move(procedure));
    // At most half the slots in use.
    if (m_slots.size() < 2 * m_procedures.size())
        Reindex();
    else
        Insert(m_procedures.size() - 1);
}

void VBLibrary::Insert(size_t index)
{
    // Masking works as modulo because the size is a power of two; a free slot always exists since
    // at most half are used.
    const size_t mask = m_slots.size() - 1;
    size_t slot = m_hashes[index] & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = static_cast<uint32_t>(index + 1);
}

void VBLibrary::Reindex()
{
    size_t size = 16;
    while (size < 2 * m_procedures.size())
        size *= 2;
    m_slots.assign(size, 0);
    for (size_t i = 0; i < m_procedures.size(); ++i)
        Insert(i);
}

size_t VBLibrary::IndexOf(std::string_view name) const
{
    // Before the first Add or after Clear the table is empty and every lookup misses.
    if (m_slots.empty())
        return std::string::npos;
    const size_t mask = m_slots.size() - 1;
    // Probing stops at the first empty slot; colliding hashes are told apart by comparing keys.
    for (size_t slot = FoldedHash(name) & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = m_slots[slot];
        if (entry == 0)
            return std::string::npos;
        const size_t index = entry - 1;
        if (MatchesKey(m_keys[index], name))
            return index;
    }
}

bool VBLibrary::LoadModule(const std::string &sFile, VBScan &objScan, std::string &sErr)
{
    ModuleReader reader;
    std::string reason;
    if (!reader.Open(sFile, &reason)) {
        // "File not found" maps to the VB file-not-found error; any other reason becomes a
        // path/file access error carrying that reason.
        const NumberedError error = reason == "File not found"
            ? NumberedError::Vb(VbError::FileNotFound, "VBLibrary.LoadModule")
            : NumberedError(75, "VBLibrary.LoadModule", "Path/File access error: " + reason);
        sErr = "Error at " + error.Source() + ",  " + error.Description();
        return false;
    }
    return LoadModuleText(reader, objScan, sErr, sFile);
}

bool VBLibrary::LoadModuleText(ModuleReader &reader, VBScan &objScan, std::string &sErr,
                               const std::string &sFile)
{
    sErr.clear();
    // One shared copy of the file name serves every procedure; an empty name gives none.
    const auto file = sFile.empty() ? nullptr : std::make_shared<const std::string>(sFile);
    try {
        std::string line;
        while (!reader.AtEnd()) {
            line.assign(TrimBlanks(reader.ReadLine()));
            // Lines are trimmed first, so blank lines and apostrophe comments are skipped even
            // when indented.
            if (line.empty() || line[0] == '\'')
                continue;
            auto procedure = std::make_shared<VBProcedure>();
            if (procedure->ParseDeclaration(line, objScan)) {
                // The position recorded is the count of lines read so far, the declaration line
                // included.
                procedure->SetModule(file, static_cast<int32_t>(reader.LinesRead()));
                std::string bodyError;
                if (!procedure->ParseBody(reader, objScan, bodyError)) {
                    sErr = "Error in '" + procedure->Name() + "'.  " + bodyError;
                    break;
                }
                // A duplicate name raises here and is reported through the catch below.
                AddUnique(std::move(procedure));
                continue;
            }
            objScan.Source(line);
            const VBToken first = objScan.GetToken();
            // Attribute and Option lines are the only others accepted; anything else stops
            // loading.
            if (first == VBToken::Attribute || first == VBToken::Option)
                continue;
            sErr = "Unable to parse the line: " + line;
            break;
        }
    } catch (const NumberedError &error) {
        sErr = "Error at " + error.Source() + ",  " + error.Description();
    } catch (const std::exception &error) {
        sErr = std::string("Error at VBLibrary.LoadModule,  ") + error.what();
    }
    // Procedures added before an error stay in the library; true means only that no error text was
    // set.
    return sErr.empty();
}

} // namespace korvel
