/*
 * Keeps one process-wide map from the case-folded ProgID to a pair of the ProgID as spelled at its
 * latest registration and its factory. Every lookup folds the given ProgID first, so any casing
 * finds the same entry. Create calls the stored factory to produce each new object.
 */
#include "automation/ComponentRegistry.h"
#include "automation/TextUtil.h"

#include <cctype>

namespace korvel {

ComponentRegistry &ComponentRegistry::Instance()
{
    static ComponentRegistry registry;
    return registry;
}

std::string ComponentRegistry::Fold(const std::string &progId)
{
    return FoldCase(progId);
}

void ComponentRegistry::Register(const std::string &progId, Factory factory)
{
    // Registering again under any casing replaces both the stored spelling and the factory.
    m_factories[Fold(progId)] = {progId, std::move(factory)};
}

void ComponentRegistry::Unregister(const std::string &progId)
{
    m_factories.erase(Fold(progId));
}

bool ComponentRegistry::IsRegistered(const std::string &progId) const
{
    return m_factories.count(Fold(progId)) != 0;
}

std::vector<std::string> ComponentRegistry::ProgIds() const
{
    std::vector<std::string> ids;
    // The ids come out in the map's order of folded keys, each spelled as at its latest
    // registration.
    for (const auto &entry : m_factories)
        ids.push_back(entry.second.first);
    return ids;
}

ObjectRef ComponentRegistry::Create(const std::string &progId) const
{
    auto found = m_factories.find(Fold(progId));
    ObjectRef object;
    // A missing entry, an empty factory and a factory that returns a null object all end in the
    // same error.
    if (found != m_factories.end() && found->second.second)
        object = found->second.second();
    if (!object)
        throw NumberedError::Vb(VbError::CannotCreateObject, progId);
    return object;
}

} // namespace korvel
