/*
 * Sizes a form's widgets from the values held in a ScreenRes, and fills a ScreenRes from a
 * screen's width and resolution. Push buttons get a point size and a fixed pixel size, converted
 * from twips on the button's own screen. Label-like widgets, picked out by a type test, get a
 * point size only. The InitializeFromScreen overloads turn a pixel width into twips and round and
 * clamp both numbers into int16_t before passing them to ScreenRes::Initialize.
 */
#include "services/ui/ScreenResWidgets.h"

#include "services/ScreenRes.h"
#include "services/ui/Twips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvel {

namespace {

void SetPointSize(QWidget *widget, int points)
{
    // font() can't be changed in place, so a copy is resized and set back; family, weight and the
    // other attributes stay as they were.
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
}

bool IsLabelLike(const QWidget *widget)
{
    // qobject_cast also matches subclasses. A QPushButton is none of these types, so SetAllLabels
    // leaves push buttons to SetAllCommands.
    return qobject_cast<const QLabel *>(widget) || qobject_cast<const QGroupBox *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QListView *>(widget) // QListWidget too
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QCheckBox *>(widget)
        || qobject_cast<const QRadioButton *>(widget);
}

int16_t Round16(double value)
{
    constexpr double Largest = std::numeric_limits<int16_t>::max();
    // Clamping to 1..32767 before rounding keeps the cast inside int16_t and the result at least
    // 1: 0.4 gives 1, 15.4 gives 15 and 40000 gives 32767.
    return static_cast<int16_t>(std::lround(std::clamp(value, 1.0, Largest)));
}

} // namespace

void SetCommand(const ScreenRes &screenRes, QAbstractButton *button)
{
    if (!button)
        return;
    SetPointSize(button, screenRes.CmdButtonFontSize());
    // The ratio comes from the button's own screen: at 144 dpi (10 twips per pixel) a width of
    // 1200 twips becomes 120 pixels.
    const double twipsPerPixel = TwipsPerPixel(button->screen());
    button->setFixedSize(TwipsToPixels(screenRes.CmdButtonWidth(), twipsPerPixel),
                         TwipsToPixels(screenRes.CmdButtonHeight(), twipsPerPixel));
}

void SetLabel(const ScreenRes &screenRes, QWidget *widget)
{
    if (widget)
        SetPointSize(widget, screenRes.LabelFontSize());
}

void SetAllCommands(const ScreenRes &screenRes, QWidget *form)
{
    if (!form)
        return;
    // findChildren searches recursively by default, so it also reaches buttons inside group boxes
    // and nested containers.
    for (QPushButton *button : form->findChildren<QPushButton *>())
        SetCommand(screenRes, button);
}

void SetAllLabels(const ScreenRes &screenRes, QWidget *form)
{
    if (!form)
        return;
    // Every descendant widget is visited; only those IsLabelLike accepts have their font changed.
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (IsLabelLike(widget))
            SetLabel(screenRes, widget);
    }
}

void InitializeFromScreen(ScreenRes &screenRes, QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen given and no primary screen, the width falls back to 640 pixels and
    // TwipsPerPixel to 15, which gives 9600 twips.
    const int widthPixels = screen ? screen->geometry().width() : 640;
    InitializeFromScreen(screenRes, widthPixels, TwipsPerPixel(screen));
}

// twipsPerPixel is stored rounded as well: at 115.2 dpi the ratio is 12.5, and lround rounds
// halves away from zero, so 13 is stored.
void InitializeFromScreen(ScreenRes &screenRes, int widthPixels, double twipsPerPixel)
{
    // The width in twips is a 16-bit number. A screen wider than 32767 twips (2184 pixels at
    // 15 twips per pixel; a 4K screen is 57600 twips) is taken as 32767 twips wide: buttons and
    // fonts keep the size for that width instead of the number wrapping round to a negative one.
    screenRes.Initialize(Round16(widthPixels * twipsPerPixel), Round16(twipsPerPixel));
}

} // namespace korvel
