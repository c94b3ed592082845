#pragma once

#include "automation/FeatureKind.h"
#include "monitors/MonitorHandlers.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

// What the feature list does with the feature events, without the list itself: events 1
// (kind 3), 2 (kind 0) and 5 (kinds 0, 1, 2) become AddFeature, RemoveFeature and
// RemoveAllFeatures, which the list (FeatureHandler in monitors/ui) carries out. Rows show the
// name in upper case, an icon for the geometric type and the localised type name.
class FeatureHandlerLogic : public FeatureEvents
{
public:
    ~FeatureHandlerLogic() override = default;

    // Loads the localised type names; a failure leaves them empty.
    void LoadTypeNames();
    void ProcessEvent(int16_t id, const Variant &data) override;
    void ProcessMessage(int16_t id, const Variant &data) override { (void)id, (void)data; }
    void ShowDisplay() { }
    void HideDisplay(bool saveFlag) { (void)saveFlag; }
    void SaveVisibleFlag(bool flag) { (void)flag; }
    void RegistryRefresh() { }
    // Adds the feature at the top of the list, replacing a row of the same name.
    virtual void AddFeature(const std::string &name, int16_t type) = 0;
    virtual void RemoveAllFeatures() = 0;
    // Removes the row of that name (any letter case); a missing row is ignored.
    virtual void RemoveFeature(const std::string &name) = 0;

    // Icon key and type name text id of a feature type code.
    static QString IconKey(int16_t type);
    static int32_t TypeNameId(int16_t type);
    // The row key of a feature name: "F" + the trimmed name in upper case.
    static QString RowKey(const std::string &name);
    // The name as a row shows it: trimmed, in upper case.
    static QString DisplayName(const std::string &name);
    // The localised type name of a type code (the unknown type's name out of range).
    QString TypeName(int16_t type) const;

private:
    std::array<QString, kLastFeatureType + 2> m_typeNames; // index type + 1; 0 = out of range
};

} // namespace korvel
