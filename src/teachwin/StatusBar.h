#pragma once

#include <QLocale>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;

namespace korvel {

// The status bar along the bottom of the teach window: seven sunken panels numbered from 1 —
// help tip, units, working plane, alignment, tip, time, date. Panel 1 takes the width left
// over; the others are as wide as their longest expected text.
class StatusBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPanels = 7;

    explicit StatusBar(QWidget *parent = nullptr);

    // Panel 1 to 7; other indices are ignored.
    void SetPanelText(int panel, const QString &text);
    QString PanelText(int panel) const;
    QLabel *Panel(int panel) const;
    // The panel under x (pixels from the bar's left edge), found by adding up the widths of
    // the panels from the left; 0 when none.
    int PanelAt(int x) const;
    // Sets panels 6 and 7 from the clock.
    void RefreshClock();
    // Fixes the widths of panels 2 to 7 for the bar's font.
    void FitPanels();
    // The language the time and the date are written in (the session's, not the desktop's).
    void SetLocale(const QLocale &locale);
    const QLocale &Locale() const { return m_locale; }

private:
    std::array<QLabel *, kPanels> m_panels {};
    QLocale m_locale;
};

// The locale of a Windows language id (1031 German, 1033 English, ...); English (United States)
// for an id it does not know.
QLocale LocaleOfLanguage(int32_t language);

} // namespace korvel
