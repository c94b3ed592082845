/*
 * Shows features in the window's tree widget. Each row stores RowKey(name) under kKeyRole and is
 * inserted at the top. AddFeature first removes an existing row whose name matches
 * case-insensitively. Every call does nothing when there is no window or list.
 */
#include "monitors/ui/FeatureHandler.h"

namespace korvel {

bool FeatureHandler::Initialize(FeatureListWindow *window)
{
    m_window = window;
    // Fills the names that TypeName returns for column 1.
    LoadTypeNames();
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

void FeatureHandler::AddFeature(const std::string &name, int16_t type)
{
    QTreeWidget *list = List();
    if (!list)
        return;
    const QString text = DisplayName(name);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        // A duplicate is found by its column-0 text ignoring case, but removed by its key.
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
    // The icon is set only when a window is present.
    if (m_window)
        item->setIcon(0, m_window->FeatureIcon(IconKey(type)));
    item->setText(1, TypeName(type));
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
            // takeTopLevelItem detaches the row and delete frees it; only the first match goes.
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
