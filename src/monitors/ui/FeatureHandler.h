#pragma once

#include "automation/FeatureKind.h"
#include "monitors/MonitorHandlers.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

// What the feature handler needs of the main window.
class FeatureListWindow
{
public:
    virtual ~FeatureListWindow() = default;
    // The feature list (lvFeatures): column 0 the name, column 1 the type name.
    virtual QTreeWidget *FeatureList() = 0;
    // The image of an icon key of the feature list's image list ("point", "circle", ...).
    virtual QIcon FeatureIcon(const QString &iconKey) = 0;
};

// Keeps the feature list: one row per measured or constructed feature, newest at the top, with
// its name in upper case, an icon for its geometric type and the localised type name.
class FeatureHandler : public FeatureEvents
{
public:
    // Item data of column 0: the row's key ("F" + name) and its icon key.
    static constexpr int kKeyRole = Qt::UserRole + 1;
    static constexpr int kIconKeyRole = Qt::UserRole + 2;

    // Keeps the window and loads the type names. Returns true.
    bool Initialize(FeatureListWindow *window);
    void Terminate();
    // Events 1 (kind 3), 2 (kind 0) and 5 (kinds 0, 1, 2).
    void ProcessEvent(int16_t id, const Variant &data) override;
    void ProcessMessage(int16_t id, const Variant &data) override { (void)id, (void)data; }
    void ShowDisplay() { }
    void HideDisplay(bool saveFlag) { (void)saveFlag; }
    void SaveVisibleFlag(bool flag) { (void)flag; }
    void RegistryRefresh() { }
    // Adds the feature at the top of the list, replacing a row of the same name.
    void AddFeature(const std::string &name, int16_t type);
    void RemoveAllFeatures();
    // Removes the row of that name (any letter case); a missing row is ignored.
    void RemoveFeature(const std::string &name);

    // Icon key and type name text id of a feature type code.
    static QString IconKey(int16_t type);
    static int32_t TypeNameId(int16_t type);
    // The row key of a feature name: "F" + the trimmed name in upper case.
    static QString RowKey(const std::string &name);

private:
    QTreeWidget *List() const;
    QString TypeName(int16_t type) const;

    FeatureListWindow *m_window = nullptr;
    std::array<QString, kLastFeatureType + 2> m_typeNames; // index type + 1; 0 = out of range
};

} // namespace korvel
