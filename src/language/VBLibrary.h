#pragma once

#include "language/VBProcedure.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class VBScan;

using VBProcedureRef = std::shared_ptr<VBProcedure>;

// The compiled procedures of one part program, keyed by Name (ASCII case-insensitive), in the
// order of addition. Indexes are 1-based.
class VBLibrary
{
public:
    // Removes every procedure.
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(m_procedures.size()); }

    // The procedure; a missing name raises error 5, a missing index error 9.
    VBProcedureRef Item(const std::string &name) const;
    VBProcedureRef Item(int32_t index) const;
    // Like Item, but nullptr instead of an error.
    VBProcedureRef GetSub(const std::string &name) const;
    VBProcedureRef GetSub(int32_t index) const;
    // Removes the procedure; a missing one raises as Item does.
    void Remove(const std::string &name);
    void Remove(int32_t index);
    // Adds the procedure under its Name; nothing happens when the name is already present.
    void Add(VBProcedureRef procedure);

    // Compiles a module file into the library. False with sErr when a line outside procedures
    // is not an attribute, option, comment or blank line, when a procedure body does not
    // compile, or on any error (a missing file, a procedure name already present: "Error at
    // SOURCE,  DESCRIPTION"). Procedures compiled before the failure stay in the library.
    bool LoadModule(const std::string &sFile, VBScan &objScan, std::string &sErr);
    // The same for module text already in memory; sFile is kept as each procedure's module file.
    bool LoadModuleText(ModuleReader &reader, VBScan &objScan, std::string &sErr,
                        const std::string &sFile = {});

    const std::vector<VBProcedureRef> &Procedures() const { return m_procedures; }

private:
    // Adds the procedure; error 457 when its name is already present.
    void AddUnique(VBProcedureRef procedure);
    size_t IndexOf(std::string_view name) const; // npos when missing
    void Insert(size_t index); // enters m_procedures[index] in m_slots
    void Reindex(); // builds m_slots again from m_keys

    std::vector<VBProcedureRef> m_procedures;
    // The names (ASCII folded, as added) and their hashes, in the order of m_procedures, and an
    // open-addressing table of index + 1 into them (0: free). A library is looked up on every
    // call the interpreter makes and filled with thousands of procedures on a load: neither
    // allocates here.
    std::vector<std::string> m_keys;
    std::vector<uint32_t> m_hashes;
    std::vector<uint32_t> m_slots;
};

} // namespace korvel
