/*
 * Small Qt helpers for the repository dialogs. They turn localised texts and file system bytes
 * into QStrings, read two settings from the registry, and size views and buttons for touch use.
 * MakeFingerFriendly and RowButtonWidth both measure with the widget's own font, so a larger font
 * gives larger targets.
 */
#include "repository/RepositoryUi.h"

#include "dialogs/DialogScreen.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyledItemDelegate>

#include <algorithm>

namespace korvel {

namespace {

// Rows of an item view at least a given height.
class FingerRowDelegate : public QStyledItemDelegate
{
public:
    // The delegate is parented to the view, so Qt deletes it together with the view.
    FingerRowDelegate(int height, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height is only ever raised to the minimum, never lowered: a 20-pixel row becomes 60
        // when the minimum is 60, and an 80-pixel row stays 80.
        size.setHeight(std::max(size.height(), m_height));
        return size;
    }

private:
    int m_height;
};

} // namespace

QString ResText(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

QString ResText(int32_t id, const std::string &argument0)
{
    return QString::fromStdString(GetResStringFormat(id, argument0));
}

QString ResText(int32_t id, const std::string &argument0, const std::string &argument1)
{
    return QString::fromStdString(GetResStringFormat(id, argument0, argument1));
}

QString DisplayPath(const std::string &bytes)
{
    // QString::fromUtf8 turns invalid byte sequences into the replacement character, so no path
    // fails to display.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool TouchScreenConfigured()
{
    RegEntry settings;
    // A missing key gives false without being opened.
    if (!settings.TestKey("Korvel\\Settings"))
        return false;
    settings.OpenKey("Korvel\\Settings");
    return settings.GetBoolean("Touchscreen");
}

std::string ConfiguredRepositoryRoot()
{
    std::string root;
    // "Korvel\Settings" is tried first. "Common" is read only when the first key is missing or its
    // value is empty.
    for (const char *key : {"Korvel\\Settings", "Common"}) {
        RegEntry entry;
        if (!entry.TestKey(key))
            continue;
        entry.OpenKey(key);
        root = entry.GetString("RepositoryRoot");
        if (!root.empty())
            break;
    }
    // Trailing slashes and backslashes are stripped down to one character: "/data/" becomes
    // "/data", "///" becomes "/", and "/" stays as it is.
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\'))
        root.pop_back();
    return root;
}

int FingerSize(const QFont &font)
{
    // About 9 mm, and never less than two lines of the font.
    return std::max(DialogPixels(510), QFontMetrics(font).height() * 2);
}

void MakeFingerFriendly(QAbstractItemView *view)
{
    const int size = FingerSize(view->font());
    view->setItemDelegate(new FingerRowDelegate(size, view));
    // Icons take two thirds of the finger size, for example 40 pixels for a size of 60.
    view->setIconSize(QSize(size * 2 / 3, size * 2 / 3));
    view->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: %1px; }"
                                       " QScrollBar:horizontal { height: %1px; }")
                            .arg(size));
    // Scrolling moves by pixels rather than by whole rows, so tall rows scroll evenly.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

int RowButtonWidth(int w, std::initializer_list<QAbstractButton *> buttons)
{
    int width = w;
    for (QAbstractButton *button : buttons) {
        const QFontMetrics metrics(button->font());
        // For example, w 80, a caption advance of 100 and an average character width of 7 give 100
        // + 14 + 8 = 122, so every button gets 122. An empty list returns w.
        width = std::max(
            width, metrics.horizontalAdvance(button->text()) + 2 * metrics.averageCharWidth() + 8);
    }
    return width;
}

} // namespace korvel
