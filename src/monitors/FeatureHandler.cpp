#include "monitors/FeatureHandler.h"

#include "automation/TextUtil.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

struct FeatureType
{
    const char *iconKey;
    int32_t textId;
};

// Type codes 0 to 28.
constexpr FeatureType kTypes[29] = {
    {"blank", 40036},    {"point", 40037},    {"plane", 40038},    {"line", 40039},
    {"circle", 40040},   {"circle", 40041},   {"circle", 40042},   {"sphere", 40043},
    {"sphere", 40044},   {"sphere", 40045},   {"cylinder", 40046}, {"cylinder", 40047},
    {"cylinder", 40048}, {"cone", 40049},     {"cone", 40050},     {"cone", 40051},
    {"ellipse", 40052},  {"ellipse", 40053},  {"ellipse", 40054},  {"distance", 40055},
    {"web", 40056},      {"slot", 40132},     {"slot", 40057},     {"cparlnfo", 40133},
    {"cparlnfi", 40134}, {"cparlnfi", 40135}, {"cparlnro", 40136}, {"cparlnri", 40137},
    {"cparlnri", 40138},
};
constexpr FeatureType kUnknownType = {"blank", 40035};

const FeatureType &TypeOf(int16_t type)
{
    return type >= 0 && type <= 28 ? kTypes[type] : kUnknownType;
}

QString DisplayName(const std::string &name)
{
    return QString::fromStdString(std::string(TrimSpaces(name))).toUpper();
}

} // namespace

QString FeatureHandler::IconKey(int16_t type)
{
    return QString::fromLatin1(TypeOf(type).iconKey);
}

int32_t FeatureHandler::TypeNameId(int16_t type)
{
    return TypeOf(type).textId;
}

QString FeatureHandler::RowKey(const std::string &name)
{
    return QStringLiteral("F") + DisplayName(name);
}

bool FeatureHandler::Initialize(FeatureListWindow *window)
{
    m_window = window;
    try {
        m_typeNames[0] = QString::fromStdString(GetResString(kUnknownType.textId));
        for (int16_t type = 0; type <= 28; ++type)
            m_typeNames[type + 1] = QString::fromStdString(GetResString(kTypes[type].textId));
    } catch (...) {
        // Rows then show without a type name.
    }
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
    return type >= 0 && type <= 28 ? m_typeNames[type + 1] : m_typeNames[0];
}

void FeatureHandler::ProcessEvent(int16_t id, const Variant &data)
{
    switch (id) {
    case 1:
        if (data.At(0).ToInteger() == 3)
            RemoveAllFeatures();
        break;
    case 2:
        if (data.At(0).ToInteger() == 0)
            RemoveAllFeatures();
        break;
    case 5: {
        const int16_t kind = data.At(0).ToInteger();
        if (kind == 0)
            AddFeature(std::string(TrimSpaces(data.At(1).ToString())), data.At(2).ToInteger());
        else if (kind == 1)
            RemoveFeature(std::string(TrimSpaces(data.At(1).ToString())));
        else if (kind == 2)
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
