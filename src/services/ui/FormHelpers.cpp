#include "services/ui/FormHelpers.h"

#include "services/ui/FingerScrollBars.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace korvel {

namespace {

struct LanguageIdRow
{
    QLocale::Language language;
    QLocale::Territory territory; // AnyTerritory: the language's default
    int32_t id;
};

// Languages of the string tables; the first row of a language with AnyTerritory is its default.
constexpr LanguageIdRow LanguageIds[] = {
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},
    {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},
    {QLocale::English, QLocale::AnyTerritory, 1033},
    {QLocale::German, QLocale::Switzerland, 2055},
    {QLocale::German, QLocale::Austria, 3079},
    {QLocale::German, QLocale::AnyTerritory, 1031},
    {QLocale::French, QLocale::Belgium, 2060},
    {QLocale::French, QLocale::Canada, 3084},
    {QLocale::French, QLocale::Switzerland, 4108},
    {QLocale::French, QLocale::AnyTerritory, 1036},
    {QLocale::Italian, QLocale::Switzerland, 2064},
    {QLocale::Italian, QLocale::AnyTerritory, 1040},
    {QLocale::Spanish, QLocale::Mexico, 2058},
    {QLocale::Spanish, QLocale::AnyTerritory, 3082},
    {QLocale::Dutch, QLocale::Belgium, 2067},
    {QLocale::Dutch, QLocale::AnyTerritory, 1043},
    {QLocale::Portuguese, QLocale::Portugal, 2070},
    {QLocale::Portuguese, QLocale::AnyTerritory, 1046},
    {QLocale::Danish, QLocale::AnyTerritory, 1030},
    {QLocale::Swedish, QLocale::AnyTerritory, 1053},
    {QLocale::NorwegianBokmal, QLocale::AnyTerritory, 1044},
    {QLocale::NorwegianNynorsk, QLocale::AnyTerritory, 2068},
    {QLocale::Japanese, QLocale::AnyTerritory, 1041},
    {QLocale::Korean, QLocale::AnyTerritory, 1042},
};

int32_t ChineseLanguageId(const QLocale &locale)
{
    switch (locale.territory()) {
    case QLocale::Taiwan:
        return 1028;
    case QLocale::HongKong:
        return 3076;
    case QLocale::Macau:
        return 5124;
    case QLocale::Singapore:
        return 4100;
    case QLocale::China:
        return 2052;
    default:
        return locale.script() == QLocale::TraditionalHanScript ? 1028 : 2052;
    }
}

// The Chinese, Japanese and Korean locales, whose characters are unreadable below 9 points.
bool IsCjkLocale(int32_t localeId)
{
    return localeId == 1028 || localeId == 1041 || localeId == 1042 || localeId == 2052;
}

QString GuiFontFamily()
{
    QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (family.isEmpty())
        family = QApplication::font().family();
    return family;
}

// The widget's font with the new family, its own weight, italic flag and size, at least
// minimumPoints. Every attribute is set so that the widget keeps it whatever its parent does.
QFont FormFont(const QWidget *widget, const QString &family, qreal minimumPoints)
{
    QFont font = widget->font();
    qreal points = font.pointSizeF();
    if (points <= 0) // a font sized in pixels
        points = font.pixelSize() * 72.0 / widget->logicalDpiY();
    const int weight = font.weight();
    const bool italic = font.italic();
    font.setFamily(family);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    font.setPointSizeF(points < minimumPoints ? minimumPoints : points);
    return font;
}

// Parents before children, so that a child sees what its parent now passes on. Widgets that
// are windows of their own (dialogs, pop-ups owned by the form) are forms themselves.
void SetChildFonts(QWidget *parent, const QString &family, qreal minimumPoints)
{
    for (QObject *object : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || widget->isWindow())
            continue;
        widget->setFont(FormFont(widget, family, minimumPoints));
        SetChildFonts(widget, family, minimumPoints);
    }
}

} // namespace

int32_t WindowsLanguageId(const QLocale &locale)
{
    const QLocale::Language language = locale.language();
    if (language == QLocale::Chinese)
        return ChineseLanguageId(locale);
    for (const LanguageIdRow &row : LanguageIds) {
        if (row.language == language
            && (row.territory == QLocale::AnyTerritory || row.territory == locale.territory()))
            return row.id;
    }
    return 1033;
}

int32_t UserLocaleId()
{
    return WindowsLanguageId(QLocale::system());
}

void SetFormFont(QWidget *form, int32_t localeId)
{
    if (!form)
        return;
    UseFingerScrollBars();
    if (localeId == 0)
        localeId = UserLocaleId();
    const QString family = GuiFontFamily();
    const qreal minimumPoints = IsCjkLocale(localeId) ? 9 : 8;

    QFont formFont = form->font();
    formFont.setFamily(family);
    form->setFont(formFont);
    SetChildFonts(form, family, minimumPoints);
}

void CenterForm(QWidget *form)
{
    if (!form)
        return;
    QScreen *screen = form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = form->frameGeometry().size();
    form->move(area.left() + (area.width() - frame.width()) / 2,
               area.top() + (area.height() - frame.height()) / 2);
}

void EnableTextBox(QWidget *box, bool enabled)
{
    if (!box)
        return;
    box->setEnabled(enabled);
    // The colours come from the style's palette for this kind of widget, not from the box's
    // own palette, which an earlier call has already changed.
    const QPalette standard = QApplication::palette(box);
    const QColor background
        = standard.color(QPalette::Active, enabled ? QPalette::Base : QPalette::Button);
    QPalette palette = box->palette();
    palette.setColor(QPalette::All, QPalette::Base, background);
    box->setPalette(palette);
}

bool PostClick(QAbstractButton *button)
{
    if (!button)
        return true;
    // The button is the context: a click still queued when it is destroyed is dropped.
    return QMetaObject::invokeMethod(
        button, [button] { button->click(); }, Qt::QueuedConnection);
}

} // namespace korvel
