/*
 * Keeps a tree-widget feature list in step with monitor events. ProcessEvent turns clear-all,
 * run-start and feature events into AddFeature, RemoveFeature or RemoveAllFeatures, each of which
 * reaches the list through List() and does nothing while no window is held. Rows are matched by a
 * key stored under kKeyRole, "F" plus the trimmed upper-case name, so names differing only in case
 * or outer spaces share one row. Initialize loads the localised type names once into a table
 * indexed by type + 1, with slot 0 holding the unknown type's name.
 */
#include "monitors/FeatureHandler.h"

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
    // Any code IsFeatureType rejects falls back to kUnknownFeatureKind, so FeatureKindOf only ever
    // sees accepted codes.
    return IsFeatureType(type) ? FeatureKindOf(type) : kUnknownFeatureKind;
}

QString DisplayName(const std::string &name)
{
    // For example "  bore1 " becomes "BORE1".
    return QString::fromStdString(std::string(TrimSpaces(name))).toUpper();
}

} // namespace

QString FeatureHandler::IconKey(int16_t type)
{
    return QString::fromLatin1(TypeOf(type).iconKey);
}

int32_t FeatureHandler::TypeNameId(int16_t type)
{
    return TypeOf(type).typeNameId;
}

QString FeatureHandler::RowKey(const std::string &name)
{
    return QStringLiteral("F") + DisplayName(name);
}

bool FeatureHandler::Initialize(FeatureListWindow *window)
{
    m_window = window;
    // Rows then show without a type name.
    Contained("FeatureHandler.Initialize", [&] {
        // Slot 0 takes the unknown type's name and slot type + 1 takes each known type's, so type
        // 0 lands in slot 1 and kLastFeatureType in the last slot.
        m_typeNames[0] = QString::fromStdString(GetResString(kUnknownFeatureKind.typeNameId));
        for (int16_t type = 0; type <= kLastFeatureType; ++type)
            m_typeNames[type + 1] = QString::fromStdString(GetResString(TypeOf(type).typeNameId));
    });
    return true;
}

void FeatureHandler::Terminate()
{
    m_window = nullptr;
}

QTreeWidget *FeatureHandler::List() const
{
    return m_window ? m_window->FeatureList() : nullptr;
}

QString FeatureHandler::TypeName(int16_t type) const
{
    // Same offset as Initialize: type 3 reads m_typeNames[4], and any rejected code reads slot 0.
    return IsFeatureType(type) ? m_typeNames[type + 1] : m_typeNames[0];
}

void FeatureHandler::ProcessEvent(int16_t id, const Variant &data)
{
    switch (static_cast<MonitorEvent>(id)) {
    case MonitorEvent::Clear:
        // Only the clear-all kind empties the list; other clear kinds leave it as it is.
        if (data.At(0).ToInteger() == kClearAllKind)
            RemoveAllFeatures();
        break;
    case MonitorEvent::Run:
        if (data.At(0).ToInteger() == ToId(RunKind::Start))
            RemoveAllFeatures();
        break;
    case MonitorEvent::Feature: {
        const int16_t kind = data.At(0).ToInteger();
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

void FeatureHandler::AddFeature(const std::string &name, int16_t type)
{
    QTreeWidget *list = List();
    if (!list)
        return;
    const QString text = DisplayName(name);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        // A row whose text equals the new name in any case is removed first, so adding a feature
        // twice replaces its row rather than duplicating it.
        if (list->topLevelItem(i)->text(0).compare(text, Qt::CaseInsensitive) == 0) {
            RemoveFeature(name);
            break;
        }
    }
    // New rows go to the top; a sorted list would move them away.
    list->setSortingEnabled(false);
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, kKeyRole, RowKey(name));
    item->setData(0, kIconKeyRole, IconKey(type));
    if (m_window)
        item->setIcon(0, m_window->FeatureIcon(IconKey(type)));
    item->setText(1, TypeName(type));
    // Index 0 puts the newest feature first.
    list->insertTopLevelItem(0, item);
}

void FeatureHandler::RemoveFeature(const std::string &name)
{
    QTreeWidget *list = List();
    if (!list)
        return;
    const QString key = RowKey(name);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->data(0, kKeyRole).toString() == key) {
            // takeTopLevelItem detaches the item and hands it back, so delete frees it; returning
            // at once removes only the first matching row.
            delete list->takeTopLevelItem(i);
            return;
        }
    }
}

void FeatureHandler::RemoveAllFeatures()
{
    if (QTreeWidget *list = List())
        list->clear();
}

} // namespace korvel
