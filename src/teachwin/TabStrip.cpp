/*
 * Wraps a TeachTabBar as a row of fixed-size tab headers whose tab data holds a string key, and
 * turns the bar's signals and mouse events into the tabClicked, hovered and touched callbacks.
 * SetTabs rebuilds the headers from a key list against the local kTabs table, which supplies
 * caption, tip and picture, and SetPictures redraws the icons later from the same table. Every key
 * query reads the tab data back through KeyAt. SetTabs and Select block the bar's signals, so
 * those changes never reach tabClicked. An event filter on the bar reports hovers and presses.
 */
#include "teachwin/TabStrip.h"

#include "services/StringRes.h"
#include "teachwin/ModeSettings.h"
#include "teachwin/PictureList.h"
#include "teachwin/TeachTabBar.h"
#include "teachwin/catalogue/TeachCatalogue.h"

#include <QMouseEvent>

namespace korvel {

namespace {

// One row per known key: the key stored as tab data, the text ids of the caption and tooltip, and
// the tab-list image value.
struct TabInfo
{
    const char *key;
    int32_t caption;
    int32_t tip;
    int image;
};

// SetTabs and SetPictures only accept keys found here; "trends" uses the same picture as
// "feature".
constexpr TabInfo kTabs[] = {
    {"report", 44309, 44310, TabListImage::Report},
    {"part", 44327, 44328, TabListImage::Part},
    {"edit", 44192, 44193, TabListImage::Edit},
    {"feature", 44412, 44413, TabListImage::Feature},
    {"trends", 49001, 49002, TabListImage::Feature},
};

// Linear search by exact, case-sensitive key. It returns nullptr for a key not in kTabs, and each
// caller then skips that header.
const TabInfo *FindTab(const std::string &key)
{
    for (const TabInfo &tab : kTabs)
        if (key == tab.key)
            return &tab;
    return nullptr;
}

QString Text(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

QPixmap TabPicture(const PictureList &pictures, const TabInfo &info)
{
    // The picture index is one past the image value: an image value of 3 reads picture 4.
    return QPixmap::fromImage(pictures.Picture(info.image + 1));
}

} // namespace

TabStrip::TabStrip(QWidget *parent)
    : QWidget(parent)
    , m_headers(new TeachTabBar(this))
{
    setObjectName(QStringLiteral("tsMain"));
    setMouseTracking(true);
    m_headers->setObjectName(QStringLiteral("tsMainTabs"));
    // Routes the bar's mouse moves and presses through eventFilter below.
    m_headers->installEventFilter(this);
    // Qt emits tabBarClicked on press, before the current index changes, so this branch fires only
    // for the tab that is already selected. A press on another tab is reported once, by
    // currentChanged.
    connect(m_headers, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on the selected tab runs its handling again, as a click does.
        if (index >= 0 && index == m_headers->currentIndex() && tabClicked)
            tabClicked(index);
    });
    connect(m_headers, &QTabBar::currentChanged, this, [this](int index) {
        // This also fires when the first tab is added to an empty bar unless signals are blocked,
        // which is why SetTabs blocks them.
        if (index >= 0 && tabClicked)
            tabClicked(index);
    });
}

void TabStrip::SetTabs(const std::vector<std::string> &keys, const PictureList &pictures)
{
    // Blocks currentChanged while headers are removed and added, so rebuilding never raises
    // tabClicked.
    const QSignalBlocker blocker(m_headers);
    // Every tab after the second goes; the mode's own tabs follow.
    while (m_headers->count() > std::min<int>(2, static_cast<int>(keys.size())))
        m_headers->removeTab(m_headers->count() - 1);
    // Example: shown "report","edit","feature" and keys "report","part". The trim leaves
    // "report","edit"; i = 0 matches and is kept; at i = 1 "edit" differs, is removed and "part"
    // is appended.
    for (size_t i = 0; i < keys.size(); ++i) {
        const TabInfo *info = FindTab(keys[i]);
        if (!info)
            continue;
        const int index = static_cast<int>(i);
        // A header whose key already sits at this position is kept, so its selection survives the
        // rebuild.
        if (index < m_headers->count() && KeyAt(index) == keys[i])
            continue;
        // A mismatch drops this header and every header after it, then appends the new one at the
        // end.
        while (m_headers->count() > index)
            m_headers->removeTab(m_headers->count() - 1);
        const int added = m_headers->addTab(Text(info->caption));
        m_headers->setTabData(added, QString::fromLatin1(info->key));
        m_headers->setTabToolTip(added, Text(info->tip));
        m_headers->setTabIcon(added, TabPicture(pictures, *info));
        m_headers->setAccessibleTabName(added, Text(info->caption));
    }
}

void TabStrip::SetPictures(const PictureList &pictures)
{
    // Headers whose key is not in kTabs keep the icon they have.
    for (int i = 0; i < m_headers->count(); ++i)
        if (const TabInfo *info = FindTab(KeyAt(i)))
            m_headers->setTabIcon(i, TabPicture(pictures, *info));
}

std::vector<std::string> TabStrip::Keys() const
{
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(m_headers->count()));
    for (int i = 0; i < m_headers->count(); ++i)
        keys.push_back(KeyAt(i));
    return keys;
}

std::string TabStrip::SelectedKey() const
{
    const int index = m_headers->currentIndex();
    // No selection (index -1) gives an empty key.
    return index < 0 ? std::string() : KeyAt(index);
}

std::string TabStrip::KeyAt(int index) const
{
    // An index out of range yields an empty QVariant and so an empty key.
    return m_headers->tabData(index).toString().toStdString();
}

int TabStrip::IndexOfKey(const std::string &key) const
{
    return m_headers->IndexOfKey(QString::fromStdString(key));
}

int TabStrip::Count() const
{
    return m_headers->count();
}

void TabStrip::Select(int index)
{
    const QSignalBlocker blocker(m_headers);
    // Signals are blocked, so neither currentChanged nor tabClicked runs.
    m_headers->setCurrentIndex(index);
}

void TabStrip::PlaceHeaders(int width, int height, int tabWidth)
{
    // The tab size is set first, so the bar's size hints already give the new fixed size when the
    // geometry is applied.
    m_headers->SetTabSize(QSize(tabWidth, height));
    m_headers->setGeometry(0, 0, width, height);
}

void TabStrip::SetHeaderFont(const QFont &font)
{
    m_headers->setFont(font);
}

bool TabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_headers)
        return QWidget::eventFilter(watched, event);
    // The mouse tracking set on the bar delivers moves even when no button is pressed.
    if (event->type() == QEvent::MouseMove && hovered) {
        // The header under the pointer decides; the strip and the window behind stay out.
        const int index = m_headers->tabAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // Between headers tabAt gives -1, which is sent as tip id 0. Otherwise TabHeaderTip maps
        // the header's key to its tip id. Returning true consumes the move.
        hovered(index < 0 ? 0 : TabHeaderTip(KeyAt(index)));
        return true;
    }
    // Presses are reported and then passed on, so the bar still selects the tab.
    if (event->type() == QEvent::MouseButtonPress && touched)
        touched();
    return QWidget::eventFilter(watched, event);
}

} // namespace korvel
