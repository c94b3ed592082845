#pragma once

#include "monitors/FeatureHandlerLogic.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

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

// The feature list (the window's lvFeatures): one row per measured or constructed feature,
// newest at the top; FeatureHandlerLogic decides what to add and remove.
class FeatureHandler : public FeatureHandlerLogic
{
public:
    // Item data of column 0: the row's key ("F" + name) and its icon key.
    static constexpr int kKeyRole = Qt::UserRole + 1;
    static constexpr int kIconKeyRole = Qt::UserRole + 2;

    // Keeps the window and loads the type names. Returns true.
    bool Initialize(FeatureListWindow *window);
    void Terminate();
    void AddFeature(const std::string &name, int16_t type) override;
    void RemoveAllFeatures() override;
    void RemoveFeature(const std::string &name) override;

private:
    QTreeWidget *List() const;

    FeatureListWindow *m_window = nullptr;
};

} // namespace korvel
