#pragma once

#include "automation/NumberedError.h"
#include "automation/Variant.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

// Creates components by ProgID ("TQBReports.TQBReport", task components, ...). ProgIDs compare
// case-insensitively. Where a component's server file is recorded for GetServer is the
// configuration store's business (RegisterComponent in services).
class ComponentRegistry
{
public:
    using Factory = std::function<ObjectRef()>;

    // The process-wide registry.
    static ComponentRegistry &Instance();

    void Register(const std::string &progId, Factory factory);
    void Unregister(const std::string &progId);
    bool IsRegistered(const std::string &progId) const;
    std::vector<std::string> ProgIds() const;

    // A new instance; error 429 when the ProgID is not registered or its factory gives nothing.
    ObjectRef Create(const std::string &progId) const;

    // A new instance as the contract T; error 13 when the component does not implement it.
    template<typename T>
    std::shared_ptr<T> CreateAs(const std::string &progId) const
    {
        auto object = std::dynamic_pointer_cast<T>(Create(progId));
        if (!object)
            throw NumberedError::Vb(VbError::TypeMismatch, progId);
        return object;
    }

private:
    static std::string Fold(const std::string &progId);
    std::map<std::string, std::pair<std::string, Factory>> m_factories;
};

} // namespace korvel
