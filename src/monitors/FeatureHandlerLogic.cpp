/*
 * Holds the feature-event handling of the feature list while leaving the list itself to a derived
 * class. ProcessEvent decodes the event id and kind and calls the pure virtual AddFeature,
 * RemoveFeature or RemoveAllFeatures with trimmed names. The static helpers give the row text, row
 * key, icon key and type-name id, so a derived list builds its rows the same way. TypeName returns
 * empty strings until LoadTypeNames has run.
 */
#include "monitors/FeatureHandlerLogic.h"

#include "automation/FeatureKind.h"
#include "automation/MonitorEvent.h"
#include "automation/TextUtil.h"
#include "services/Contain.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

// The row of a type code; codes outside 0 to 28 (the geometry-only kinds too) are unknown.
const FeatureKindInfo &TypeOf(int16_t type)
{
    return IsFeatureType(type) ? FeatureKindOf(type) : kUnknownFeatureKind;
}

} // namespace

QString FeatureHandlerLogic::DisplayName(const std::string &name)
{
    return QString::fromStdString(std::string(TrimSpaces(name))).toUpper();
}

QString FeatureHandlerLogic::IconKey(int16_t type)
{
    return QString::fromLatin1(TypeOf(type).iconKey);
}

int32_t FeatureHandlerLogic::TypeNameId(int16_t type)
{
    return TypeOf(type).typeNameId;
}

QString FeatureHandlerLogic::RowKey(const std::string &name)
{
    // For example " bore1" gives "FBORE1"; the prefix and upper case make lookups independent of
    // letter case.
    return QStringLiteral("F") + DisplayName(name);
}

void FeatureHandlerLogic::LoadTypeNames()
{
    // Rows then show without a type name.
    Contained("FeatureHandler.Initialize", [&] {
        m_typeNames[0] = QString::fromStdString(GetResString(kUnknownFeatureKind.typeNameId));
        for (int16_t type = 0; type <= kLastFeatureType; ++type)
            m_typeNames[type + 1] = QString::fromStdString(GetResString(TypeOf(type).typeNameId));
    });
}

QString FeatureHandlerLogic::TypeName(int16_t type) const
{
    return IsFeatureType(type) ? m_typeNames[type + 1] : m_typeNames[0];
}

void FeatureHandlerLogic::ProcessEvent(int16_t id, const Variant &data)
{
    switch (static_cast<MonitorEvent>(id)) {
    case MonitorEvent::Clear:
        if (data.At(0).ToInteger() == kClearAllKind)
            RemoveAllFeatures();
        break;
    case MonitorEvent::Run:
        // Only a run start clears the list; run end and abort leave the rows.
        if (data.At(0).ToInteger() == ToId(RunKind::Start))
            RemoveAllFeatures();
        break;
    case MonitorEvent::Feature: {
        const int16_t kind = data.At(0).ToInteger();
        // Names are trimmed here, so derived classes receive them without outer spaces.
        if (kind == ToId(FeatureEventKind::Added))
            AddFeature(std::string(TrimSpaces(data.At(1).ToString())), data.At(2).ToInteger());
        else if (kind == ToId(FeatureEventKind::Removed))
            RemoveFeature(std::string(TrimSpaces(data.At(1).ToString())));
        else if (kind == ToId(FeatureEventKind::AllRemoved))
            RemoveAllFeatures();
        break;
    }
    default:
        break;
    }
}

} // namespace korvel
