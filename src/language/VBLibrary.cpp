#include "language/VBLibrary.h"

#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "language/ModuleText.h"
#include "language/VBScan.h"

#include <string_view>

namespace korvel {

void VBLibrary::Clear()
{
    m_byName.clear();
    m_procedures.clear();
}

VBProcedureRef VBLibrary::GetSub(const std::string &name) const
{
    const auto it = m_byName.find(FoldCase(name));
    return it == m_byName.end() ? nullptr : it->second;
}

VBProcedureRef VBLibrary::GetSub(int32_t index) const
{
    if (index < 1 || index > Count())
        return nullptr;
    return m_procedures[static_cast<size_t>(index - 1)];
}

VBProcedureRef VBLibrary::Item(const std::string &name) const
{
    VBProcedureRef procedure = GetSub(name);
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
    m_byName.erase(FoldCase(name));
    m_procedures.erase(m_procedures.begin() + static_cast<ptrdiff_t>(index));
}

void VBLibrary::Remove(int32_t index)
{
    if (index < 1 || index > Count())
        throw NumberedError::Vb(VbError::SubscriptOutOfRange, "VBLibrary.Remove");
    const size_t position = static_cast<size_t>(index - 1);
    m_byName.erase(FoldCase(m_procedures[position]->Name()));
    m_procedures.erase(m_procedures.begin() + static_cast<ptrdiff_t>(position));
}

void VBLibrary::Add(VBProcedureRef procedure)
{
    if (!procedure || m_byName.count(FoldCase(procedure->Name())))
        return;
    AddUnique(std::move(procedure));
}

void VBLibrary::AddUnique(VBProcedureRef procedure)
{
    const auto [it, added] = m_byName.emplace(FoldCase(procedure->Name()), procedure);
    if (!added)
        throw NumberedError::Vb(VbError::KeyAlreadyAssociated, "VBLibrary.LoadModule");
    m_procedures.push_back(std::move(procedure));
}

size_t VBLibrary::IndexOf(const std::string &name) const
{
    const auto it = m_byName.find(FoldCase(name));
    if (it == m_byName.end())
        return std::string::npos;
    for (size_t i = m_procedures.size(); i-- > 0;)
        if (m_procedures[i] == it->second)
            return i;
    return std::string::npos;
}

bool VBLibrary::LoadModule(const std::string &sFile, VBScan &objScan, std::string &sErr)
{
    ModuleReader reader;
    std::string reason;
    if (!reader.Open(sFile, &reason)) {
        const NumberedError error = reason == "File not found"
            ? NumberedError::Vb(VbError::FileNotFound, "VBLibrary.LoadModule")
            : NumberedError(75, "VBLibrary.LoadModule", "Path/File access error: " + reason);
        sErr = "Error at " + error.Source() + ",  " + error.Description();
        return false;
    }
    return LoadModuleText(reader, objScan, sErr);
}

bool VBLibrary::LoadModuleText(ModuleReader &reader, VBScan &objScan, std::string &sErr)
{
    sErr.clear();
    try {
        std::string line;
        while (!reader.AtEnd()) {
            line.assign(TrimBlanks(reader.ReadLine()));
            if (line.empty() || line[0] == '\'')
                continue;
            auto procedure = std::make_shared<VBProcedure>();
            if (procedure->ParseDeclaration(line, objScan)) {
                std::string bodyError;
                if (!procedure->ParseBody(reader, objScan, bodyError)) {
                    sErr = "Error in '" + procedure->Name() + "'.  " + bodyError;
                    break;
                }
                AddUnique(std::move(procedure));
                continue;
            }
            objScan.Source(line);
            const VBToken first = objScan.GetToken();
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
    return sErr.empty();
}

} // namespace korvel
