/*
 * Exercises the form helpers under a running Qt application: SetFormFont, WindowsLanguageId,
 * CenterForm, EnableTextBox and PostClick. The font tests build small widget trees in a family
 * other than the system GUI family, call SetFormFont with a Windows language id, and read back
 * each widget's family, size and style. The id test ties QLocale names to those ids. CenterForm is
 * checked against the primary screen's available area, EnableTextBox by grabbing rendered pixels,
 * and PostClick by counting clicked signals before and after the event loop runs.
 */
#include "services/ui/FormHelpers.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// A family other than the GUI family, so the family checks can tell whether SetFormFont replaced
// it.
const QString OtherFamily = QStringLiteral("Courier");

// The system general font's family, which SetFormFont is expected to put on every widget it
// changes.
QString GuiFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Builds a font in OtherFamily with the given size and style, so later checks can show the style
// flags survive the change of family and size.
QFont MakeFont(qreal points, bool bold, bool italic)
{
    QFont font(OtherFamily);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

TEST(FormHelpers, SetFormFontMinimumSizeByLocale)
{
    // If the platform's GUI family were Courier, the family checks below would pass without
    // SetFormFont doing anything, so the test stops here.
    ASSERT_NE(GuiFamily(), OtherFamily);
    struct Row
    {
        int32_t localeId;
        qreal points;
        bool bold;
        bool italic;
        qreal expected;
    };
    // From these rows, the four East Asian ids raise small fonts to 9 points and the others to 8,
    // while larger sizes are kept. For example, 8.5 points bold under 1041 becomes 9 and stays
    // bold, 7.5 under 1033 becomes 8, and 14 under 1041 stays 14.
    const Row rows[] = {
        {1041, 8, false, false, 9}, // Japanese
        {1041, 8.5, true, false, 9},
        {1041, 9, false, true, 9},
        {1041, 14, true, true, 14},
        {1042, 7, false, false, 9}, // Korean
        {2052, 8, true, false, 9}, // Chinese, simplified
        {1028, 8, false, true, 9}, // Chinese, traditional
        {1033, 8, false, false, 8},
        {1033, 7, true, true, 8},
        {1033, 7.5, false, true, 8},
        {1033, 12, true, false, 12},
        {1031, 7, false, false, 8},
        {3076, 8, false, false, 8}, // Chinese (Hong Kong) is not among the four
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "locale " << row.localeId << ", " << row.points << " points");
        QWidget form;
        // At 10 points the form is above either floor, so only its family is checked.
        form.setFont(MakeFont(10, false, false));
        auto *frame = new QGroupBox(&form);
        frame->setFont(MakeFont(row.points, row.bold, row.italic));
        auto *label = new QLabel(QStringLiteral("Tip"), frame); // inherits from the frame
        auto *edit = new QLineEdit(frame);
        // The edit has its own font and the label has none, so both an explicitly set font and an
        // inherited one are covered.
        edit->setFont(MakeFont(row.points, row.bold, row.italic));

        SetFormFont(&form, row.localeId);

        EXPECT_EQ(form.font().family(), GuiFamily());
        for (QWidget *widget : std::initializer_list<QWidget *> {frame, label, edit}) {
            SCOPED_TRACE(widget->metaObject()->className());
            const QFont font = widget->font();
            EXPECT_EQ(font.family(), GuiFamily());
            EXPECT_DOUBLE_EQ(font.pointSizeF(), row.expected);
            EXPECT_EQ(font.bold(), row.bold);
            EXPECT_EQ(font.italic(), row.italic);
        }
    }
}

TEST(FormHelpers, SetFormFontKeepsEachWidgetsOwnFontAndLeavesOtherWindows)
{
    QWidget form;
    form.setFont(MakeFont(7, false, false));
    auto *title = new QLabel(&form);
    title->setFont(MakeFont(18, true, false));
    auto *note = new QLabel(&form); // inherits 7 points from the form
    QFont underlined = MakeFont(10, false, true);
    underlined.setUnderline(true);
    auto *link = new QLabel(&form);
    link->setFont(underlined);
    // The dialog has form as its parent but is a window of its own; the checks below expect
    // SetFormFont not to reach it, so it and its label keep Courier at 7 points.
    auto *owned = new QDialog(&form); // a window of its own, set up when it loads
    owned->setFont(MakeFont(7, false, false));
    auto *ownedLabel = new QLabel(owned);

    SetFormFont(&form, 1033);

    EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 18);
    EXPECT_TRUE(title->font().bold());
    // The note had only the form's 7 points and is raised to 8, the floor for 1033, while the
    // title's 18 points bold are left as they were.
    EXPECT_DOUBLE_EQ(note->font().pointSizeF(), 8);
    // Underline and italic stay on the link's font even though its family is replaced.
    EXPECT_TRUE(link->font().underline());
    EXPECT_TRUE(link->font().italic());
    EXPECT_EQ(link->font().family(), GuiFamily());

    EXPECT_EQ(owned->font().family(), OtherFamily);
    EXPECT_EQ(ownedLabel->font().family(), OtherFamily);
    EXPECT_DOUBLE_EQ(ownedLabel->font().pointSizeF(), 7);

    // A font sized in pixels is measured in points like the others: 11 pixels at 96 dpi are
    // 8.25 points, below the minimum.
    QWidget pixelForm;
    auto *pixelLabel = new QLabel(&pixelForm);
    QFont pixelFont(OtherFamily);
    pixelFont.setPixelSize(11);
    pixelLabel->setFont(pixelFont);
    SetFormFont(&pixelForm, 1041);
    // The 8.25 points from 11 pixels are below the 9 point floor for 1041, so the font ends at 9
    // and is reported in points.
    EXPECT_DOUBLE_EQ(pixelLabel->font().pointSizeF(), 9);
}

TEST(FormHelpers, WindowsLanguageId)
{
    // Each row pairs a QLocale name with the expected id; the last three expect 1033, the same as
    // en_US, for the C locale, Swahili (Kenya) and Russian.
    const std::pair<const char *, int32_t> rows[] = {
        {"ja_JP", 1041}, {"ko_KR", 1042}, {"zh_CN", 2052}, {"zh_SG", 4100}, {"zh_TW", 1028},
        {"zh_HK", 3076}, {"en_US", 1033}, {"en_GB", 2057}, {"de_DE", 1031}, {"de_AT", 3079},
        {"de_CH", 2055}, {"fr_FR", 1036}, {"fr_CA", 3084}, {"it_IT", 1040}, {"es_ES", 3082},
        {"es_MX", 2058}, {"pt_BR", 1046}, {"pt_PT", 2070}, {"nl_BE", 2067}, {"sv_SE", 1053},
        {"C", 1033},     {"sw_KE", 1033}, {"ru_RU", 1033},
    };
    for (const auto &[name, id] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WindowsLanguageId(QLocale(QString::fromLatin1(name))), id);
    }
}

TEST(FormHelpers, CenterFormCentresTheFrameOnTheScreen)
{
    // The available area excludes panels, and the gaps below are measured against it rather than
    // the full screen geometry.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Even and odd sizes check how the leftover pixel is split; the last two fill the area or
    // overflow it, where the gaps are zero or negative but must still balance.
    const QSize sizes[] = {{300, 200},
                           {301, 201},
                           {area.width(), area.height()},
                           {area.width() + 200, area.height() + 100}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        QWidget form;
        // Starting at (3, 4) means a CenterForm that moved nothing would fail the gap checks for
        // most sizes.
        form.setGeometry(3, 4, size.width(), size.height());
        form.show();
        CenterForm(&form);
        const QRect frame = form.frameGeometry();
        // CenterForm is expected to move the form without resizing it, even when the form is
        // larger than the area.
        EXPECT_EQ(form.size(), size);
        // Left and top gaps equal, or the left/top one a pixel smaller for an odd difference.
        const int leftGap = frame.left() - area.left();
        const int rightGap = area.right() - frame.right();
        const int topGap = frame.top() - area.top();
        const int bottomGap = area.bottom() - frame.bottom();
        // Example: a frame 301 wide in an area 1024 wide at x 0 leaves 723 pixels, so left 361 and
        // right 362 pass.
        EXPECT_TRUE(leftGap == rightGap || leftGap + 1 == rightGap) << leftGap << " " << rightGap;
        EXPECT_TRUE(topGap == bottomGap || topGap + 1 == bottomGap) << topGap << " " << bottomGap;
    }
}

// Renders the widget to an image and takes the middle pixel, away from borders, which shows the
// background colour.
QColor CentrePixel(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(FormHelpers, EnableTextBoxColoursTheBackground)
{
    QLineEdit lineEdit;
    QPlainTextEdit plainEdit;
    for (QWidget *box : std::initializer_list<QWidget *> {&lineEdit, &plainEdit}) {
        SCOPED_TRACE(box->metaObject()->className());
        const QColor base = QApplication::palette(box).color(QPalette::Active, QPalette::Base);
        const QColor button = QApplication::palette(box).color(QPalette::Active, QPalette::Button);
        // Base is the text-entry background and Button the button face; if they were equal the
        // checks below could not tell the states apart.
        ASSERT_NE(base, button);
        box->resize(120, 60);

        // Disabled, the box is expected painted in the Button colour; enabled, in Base; the third
        // call shows it switches back after a round trip.
        EnableTextBox(box, false);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(CentrePixel(*box), button);

        EnableTextBox(box, true);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(CentrePixel(*box), base);

        EnableTextBox(box, false);
        EXPECT_EQ(CentrePixel(*box), button);
    }
}

TEST(FormHelpers, PostClickArrivesFromTheEventLoop)
{
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });

    EXPECT_TRUE(PostClick(&button));
    EXPECT_TRUE(PostClick(&button));
    // PostClick only queues the click, so nothing has arrived until the event loop processes both.
    EXPECT_EQ(clicks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 2);

    // Posted from inside a click handler: the handler finishes first.
    QPushButton first;
    std::vector<std::string> order;
    QObject::connect(&first, &QPushButton::clicked, [&] {
        order.push_back("first begins");
        // The posted click waits until this handler returns, which is why "second" comes after
        // "first ends".
        PostClick(&button);
        order.push_back("first ends");
    });
    QObject::connect(&button, &QPushButton::clicked, [&] { order.push_back("second"); });
    first.click();
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<std::string> {"first begins", "first ends", "second"}));

    // A null button is accepted and returns true.
    EXPECT_TRUE(PostClick(nullptr));
}

TEST(FormHelpers, PostClickToAButtonThatIsGoneOrDisabledDoesNothing)
{
    int clicks = 0;
    auto *gone = new QPushButton;
    QObject::connect(gone, &QPushButton::clicked, [&] { ++clicks; });
    EXPECT_TRUE(PostClick(gone));
    // The button is deleted before the event loop runs, so its posted click must not be delivered.
    delete gone;

    QPushButton disabled;
    QObject::connect(&disabled, &QPushButton::clicked, [&] { ++clicks; });
    disabled.setEnabled(false);
    // PostClick still returns true for a disabled button; the click is dropped on delivery, so
    // clicks stays 0.
    EXPECT_TRUE(PostClick(&disabled));

    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
}

} // namespace
} // namespace korvel
