/*
 * Builds the teach window's status bar from seven labels in a horizontal row. The panels are
 * addressed by number from 1 to 7, which maps to array index minus one. Their minimum widths come
 * from sample widest texts measured in the bar's font. Time and date are written in a locale set
 * from the session language, so changing it refits the panels and rewrites the clock.
 */
#include "teachwin/StatusBar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

#include <map>

namespace korvel {

StatusBar::StatusBar(QWidget *parent)
    : QWidget(parent)
{
    // Zero margins and spacing make the panel widths add up to the bar's width, which PanelAt
    // relies on.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    static const char *const kDesignTexts[kPanels]
        = {"[description]", "[units]", "[plane]", "[alignment]", "[tip]", "[time]", "[date]"};
    for (int i = 0; i < kPanels; ++i) {
        auto *panel = new QLabel(QString::fromLatin1(kDesignTexts[i]), this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        panel->setContentsMargins(4, 0, 4, 0);
        panel->setToolTip(QString()); // the tips of the panels are cleared on load
        panel->setMouseTracking(true);
        // Mouse events pass through the labels to the bar, which tracks moves itself.
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Stretch 1 gives the first panel all leftover width.
        layout->addWidget(panel, i == 0 ? 1 : 0);
        m_panels[static_cast<size_t>(i)] = panel;
    }
    setMouseTracking(true);
    FitPanels();
}

void StatusBar::SetLocale(const QLocale &locale)
{
    m_locale = locale;
    // Time and date formats differ by locale, so widths are refitted before the clock text is
    // rewritten.
    FitPanels();
    RefreshClock();
}

QLocale LocaleOfLanguage(int32_t language)
{
    static const std::map<int32_t, const char *> names = {
        {1028, "zh_TW"}, {1030, "da_DK"}, {1031, "de_DE"}, {1033, "en_US"}, {1034, "es_ES"},
        {1036, "fr_FR"}, {1040, "it_IT"}, {1041, "ja_JP"}, {1042, "ko_KR"}, {1043, "nl_NL"},
        {1044, "nb_NO"}, {1046, "pt_BR"}, {1053, "sv_SE"}, {2052, "zh_CN"}, {2055, "de_CH"},
        {2057, "en_GB"}, {2058, "es_MX"}, {2060, "fr_BE"}, {2064, "it_CH"}, {2067, "nl_BE"},
        {2068, "nn_NO"}, {2070, "pt_PT"}, {3079, "de_AT"}, {3081, "en_AU"}, {3082, "es_ES"},
        {3084, "fr_CA"}, {4105, "en_CA"}, {4108, "fr_CH"}, {5129, "en_NZ"}, {6153, "en_IE"},
    };
    const auto found = names.find(language);
    // An unknown id falls back to en_US.
    return QLocale(QString::fromLatin1(found == names.end() ? "en_US" : found->second));
}

void StatusBar::FitPanels()
{
    const QFontMetrics metrics(font());
    const QLocale &locale = m_locale;
    // 23:59:59 and 28 December give two-digit fields in every position, the widest a time or date
    // gets.
    const QString widest[kPanels] = {QString(),
                                     QStringLiteral("MM"),
                                     QStringLiteral("XY"),
                                     QStringLiteral("Alignment 00"),
                                     QStringLiteral("Tip 00000"),
                                     locale.toString(QTime(23, 59, 59), QLocale::ShortFormat),
                                     locale.toString(QDate(2000, 12, 28), QLocale::ShortFormat)};
    // The first panel is skipped because it stretches. Each other panel gets two "W" widths of
    // slack over its sample text.
    for (int i = 1; i < kPanels; ++i) {
        const int width = metrics.horizontalAdvance(widest[i] + QStringLiteral("WW"));
        m_panels[static_cast<size_t>(i)]->setMinimumWidth(width);
    }
}

QLabel *StatusBar::Panel(int panel) const
{
    // Numbers outside 1 to 7 give nullptr, which SetPanelText and PanelText quietly ignore.
    return panel >= 1 && panel <= kPanels ? m_panels[static_cast<size_t>(panel - 1)] : nullptr;
}

void StatusBar::SetPanelText(int panel, const QString &text)
{
    if (QLabel *label = Panel(panel)) {
        // The text is reset only when it differs; the accessible name is set every time.
        if (label->text() != text)
            label->setText(text);
        label->setAccessibleName(text);
    }
}

QString StatusBar::PanelText(int panel) const
{
    QLabel *label = Panel(panel);
    return label ? label->text() : QString();
}

int StatusBar::PanelAt(int x) const
{
    // With widths 300, 40, 40, ..., x = 310 falls in panel 2; an x past the last panel gives 0.
    int right = 0;
    for (int i = 0; i < kPanels; ++i) {
        right += m_panels[static_cast<size_t>(i)]->width();
        if (x < right)
            return i + 1;
    }
    return 0;
}

void StatusBar::RefreshClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale &locale = m_locale;
    // Panels 6 and 7 are time and date by their 1-based numbers.
    SetPanelText(6, locale.toString(now.time(), QLocale::ShortFormat));
    SetPanelText(7, locale.toString(now.date(), QLocale::ShortFormat));
}

} // namespace korvel
