/*
 * Exercises the functions that apply ScreenRes sizes to Qt widgets: SetAllCommands, SetAllLabels,
 * SetCommand, SetLabel and InitializeFromScreen. Each case builds a ScreenRes from a ScreenCase at
 * 15 twips per pixel with the shell probe answering false. It applies that ScreenRes to a Form
 * holding one widget of each kind, then checks which widgets changed size or point size and which
 * stayed at 30 × 20 pixels and StartPoints. The cases cover touch and desktop screens, three
 * widths and a Y aspect, and InitializeFromScreen is checked against both the offscreen screen and
 * given widths and ratios.
 */
#include "services/ui/ScreenResWidgets.h"
#include "services/ScreenRes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// Any widget still at this size afterwards was left alone by the function under test.
constexpr int StartPoints = 6; // no ScreenRes size is this small

// A form with one widget of every kind, all at StartPoints and 30 × 20 pixels. Push buttons
// also sit inside the group box, as on the real dialogs.
struct Form
{
    QWidget form;
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &form);
    QGroupBox *frame = new QGroupBox(QStringLiteral("Axis"), &form);
    QPushButton *nested = new QPushButton(QStringLiteral("Reset"), frame);
    QLabel *label = new QLabel(QStringLiteral("Name"), frame);
    QLineEdit *lineEdit = new QLineEdit(&form);
    QTextEdit *textEdit = new QTextEdit(&form);
    QPlainTextEdit *plainEdit = new QPlainTextEdit(&form);
    QListWidget *listWidget = new QListWidget(&form);
    QListView *listView = new QListView(&form);
    QComboBox *combo = new QComboBox(&form);
    QCheckBox *check = new QCheckBox(QStringLiteral("Print"), frame);
    QRadioButton *radio = new QRadioButton(QStringLiteral("mm"), frame);
    QToolButton *tool = new QToolButton(&form);
    QSpinBox *spin = new QSpinBox(&form);

    // Every descendant, including those inside the group box, starts at StartPoints and 30 × 20 so
    // that any change made by the functions under test shows.
    Form()
    {
        for (QWidget *widget : form.findChildren<QWidget *>()) {
            QFont font = widget->font();
            font.setPointSize(StartPoints);
            widget->setFont(font);
            widget->resize(30, 20);
        }
    }
    // Both push buttons, one directly on the form and one in the frame, so the search is shown to
    // reach nested buttons.
    std::vector<QPushButton *> Commands() const { return {ok, nested}; }
    // The widgets SetAllLabels is expected to refont: the group box itself, the label, the text
    // edits, both lists, the combo box and the check and radio buttons.
    std::vector<QWidget *> Labels() const
    {
        return {frame,      label,    lineEdit, textEdit, plainEdit,
                listWidget, listView, combo,    check,    radio};
    }
    // Tool button and spin box, which neither SetAllCommands nor SetAllLabels changes.
    std::vector<QWidget *> Others() const { return {tool, spin}; }
};

// Expected results for one screen. For example, 12000 twips at 15 twips per pixel is 800 pixels
// wide; command buttons of 1031 × 675 twips become 69 × 45 pixels, since 68.73 rounds up and 45 is
// exact.
struct ScreenCase
{
    const char *name;
    int16_t widthTwips;
    bool touchScreen;
    // Scales the command button height, so the 1.3 case is 58 pixels high instead of 45.
    float yAspect;
    QSize commandPixels;
    int commandPoints;
    int labelPoints;
};

// At 15 twips per pixel (the offscreen screen's 96 dpi); twips rounded to the nearest pixel.
const ScreenCase ScreenCases[] = {
    // 1031 × 675 twips
    {"800 pixels", 12000, true, 1.0f, {69, 45}, 12, 10},
    // 1031 × 877 twips: 58.47 pixels high
    {"800 pixels, YAspect 1.3", 12000, true, 1.3f, {69, 58}, 12, 10},
    // 825 × 540 twips
    {"640 pixels", 9600, true, 1.0f, {55, 36}, 8, 10},
    // 1320 × 864 twips: 57.6 pixels high; no shell running, so labels 12 points
    {"1024 pixels", 15360, true, 1.0f, {88, 58}, 14, 12},
    // desktop sizes: 1200 × 360 twips
    {"not a touch screen", 12000, false, 1.0f, {80, 24}, 8, 8},
};

// The shell probe always answers false, so label sizes do not depend on what runs on the test
// machine.
ScreenRes MakeScreenRes(const ScreenCase &screenCase)
{
    ScreenRes screenRes;
    screenRes.SetShellProbe([] { return false; });
    // Initializes with the case width and 15 twips per pixel before the aspect and touch flag are
    // set.
    screenRes.Initialize(screenCase.widthTwips, 15);
    screenRes.SetYAspect(screenCase.yAspect);
    screenRes.SetTouchScreen(screenCase.touchScreen);
    return screenRes;
}

TEST(ScreenResWidgets, SetAllCommandsSizesEveryPushButtonOnly)
{
    for (const ScreenCase &screenCase : ScreenCases) {
        SCOPED_TRACE(screenCase.name);
        const ScreenRes screenRes = MakeScreenRes(screenCase);
        Form form;
        SetAllCommands(screenRes, &form.form);
        for (QPushButton *button : form.Commands()) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_EQ(button->size(), screenCase.commandPixels);
            EXPECT_EQ(button->minimumSize(), screenCase.commandPixels); // layouts keep it
            // Minimum and maximum equal to the size fix the button so a layout cannot stretch or
            // shrink it.
            EXPECT_EQ(button->maximumSize(), screenCase.commandPixels);
            EXPECT_EQ(button->font().pointSize(), screenCase.commandPoints);
        }
        for (QWidget *widget : form.Labels()) {
            SCOPED_TRACE(widget->metaObject()->className());
            // Widgets that are not push buttons keep both their size and their font.
            EXPECT_EQ(widget->size(), QSize(30, 20));
            EXPECT_EQ(widget->font().pointSize(), StartPoints);
        }
        for (QWidget *widget : form.Others()) {
            SCOPED_TRACE(widget->metaObject()->className());
            EXPECT_EQ(widget->size(), QSize(30, 20));
            EXPECT_EQ(widget->font().pointSize(), StartPoints);
        }
    }
}

TEST(ScreenResWidgets, SetAllLabelsSetsTheLabelFontOfTextControlsOnly)
{
    for (const ScreenCase &screenCase : ScreenCases) {
        SCOPED_TRACE(screenCase.name);
        const ScreenRes screenRes = MakeScreenRes(screenCase);
        Form form;
        SetAllLabels(screenRes, &form.form);
        for (QWidget *widget : form.Labels()) {
            SCOPED_TRACE(widget->metaObject()->className());
            // Only the font changes; the size stays 30 × 20.
            EXPECT_EQ(widget->font().pointSize(), screenCase.labelPoints);
            EXPECT_EQ(widget->size(), QSize(30, 20));
        }
        for (QPushButton *button : form.Commands())
            EXPECT_EQ(button->font().pointSize(), StartPoints);
        for (QWidget *widget : form.Others()) {
            SCOPED_TRACE(widget->metaObject()->className());
            EXPECT_EQ(widget->font().pointSize(), StartPoints);
        }
    }
}

// SetCommand and SetLabel change the point size (and for the button the size) but keep family,
// bold and italic.
TEST(ScreenResWidgets, SetCommandAndSetLabelKeepTheRestOfTheFont)
{
    const ScreenRes screenRes = MakeScreenRes(ScreenCases[0]);
    QPushButton button(QStringLiteral("Go"));
    QLabel label(QStringLiteral("X"));
    for (QWidget *widget : std::initializer_list<QWidget *> {&button, &label}) {
        QFont font(QStringLiteral("Courier"), StartPoints);
        font.setBold(true);
        font.setItalic(true);
        widget->setFont(font);
    }
    SetCommand(screenRes, &button);
    SetLabel(screenRes, &label);
    // The first case's values: 69 × 45 pixels, 12 points for the button and 10 for the label.
    EXPECT_EQ(button.size(), QSize(69, 45));
    EXPECT_EQ(button.font().pointSize(), 12);
    EXPECT_EQ(label.font().pointSize(), 10);
    for (QWidget *widget : std::initializer_list<QWidget *> {&button, &label}) {
        EXPECT_EQ(widget->font().family(), QStringLiteral("Courier"));
        EXPECT_TRUE(widget->font().bold());
        EXPECT_TRUE(widget->font().italic());
    }
}

TEST(ScreenResWidgets, InitializeFromScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ScreenRes fromScreen;
    fromScreen.SetShellProbe([] { return false; });
    // The one-argument form reads the primary screen; the offscreen platform is expected to report
    // a touch screen at 96 dpi.
    InitializeFromScreen(fromScreen);
    EXPECT_TRUE(fromScreen.TouchScreen());
    EXPECT_EQ(fromScreen.ScreenWidthPix(), screen->geometry().width());
    EXPECT_EQ(fromScreen.TwipsPerPixel(), 15); // 96 dpi

    struct Row
    {
        const char *name;
        int widthPixels;
        double twipsPerPixel;
        int16_t screenWidthPix;
        int16_t twipsPerPixelGiven;
    };
    const Row rows[] = {
        {"800 pixels at 96 dpi", 800, 15, 800, 15},
        {"1920 pixels at 120 dpi", 1920, 12, 1920, 12},
        {"widest that fits", 2184, 15, 2184, 15},
        // 57600 twips: taken as 32767, which is 2184 pixels
        {"4K at 96 dpi", 3840, 15, 2184, 15},
        // 14.4 twips per pixel: 1280 × 14.4 = 18432 twips, given as 14 twips per pixel
        {"1280 pixels at 100 dpi", 1280, 14.4, 1316, 14},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScreenRes screenRes;
        screenRes.SetShellProbe([] { return false; });
        // The width in twips is capped at 32767, which at 15 twips per pixel gives 2184 pixels; a
        // fractional ratio is stored as its whole part, and the pixel width is derived from the
        // capped twips with it.
        InitializeFromScreen(screenRes, row.widthPixels, row.twipsPerPixel);
        EXPECT_EQ(screenRes.ScreenWidthPix(), row.screenWidthPix);
        EXPECT_EQ(screenRes.TwipsPerPixel(), row.twipsPerPixelGiven);
        // Every row, capped or fractional, still yields a positive command button width.
        EXPECT_GT(screenRes.CmdButtonWidth(), 0);
    }
}

} // namespace
} // namespace korvel
