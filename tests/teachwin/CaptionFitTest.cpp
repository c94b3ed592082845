// No caption or title of the teach window is cut, at 800 x 600 as on the wide screens, in
// English and in German: every visible button caption, tab header and the title are measured
// against the rectangle they are drawn in, in every mode, sidebar and tab page. The captions of
// one strip share one size. With KORVEL_CAPTION_WIDTHS set the measured widths are printed.
#include "TeachWindowFixture.h"

#include "support/qt/Child.h"
#include "support/qt/ModalHelpers.h"
#include "support/qt/TeachWindowControls.h"
#include "teachwin/CaptionFit.h"
#include "teachwin/CustomCommand.h"

#include <QLabel>
#include <QTabBar>

#include <cstdio>
#include <cstdlib>
#include <set>

using namespace korvel;
using namespace korvel::test;

namespace {

// One parameter of the suite: the screen size the fixture lays the window out for, and the
// language code, where only 1031 counts as German.
struct Screen
{
    int width;
    int height;
    int32_t language;
};

// The widest line of the caption as the face breaks it (at blanks, and inside a word only at
// its soft hyphens), measured in the font.
int WidestPiece(const QFont &font, const QString &caption)
{
    // Every soft-hyphen piece except a word's last is measured with a trailing hyphen, since a
    // break there draws one: "Werk" plus a soft hyphen plus "zeug" is measured as "Werk-" and
    // "zeug", and the wider of the two counts.
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Empty parts are skipped, so a soft hyphen at the start or end of a word adds no piece.
        const QStringList parts = word.split(QChar(0x00AD), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts.size(); ++i)
            widest = std::max(widest,
                              metrics.horizontalAdvance(
                                  i + 1 < parts.size() ? parts[i] + QLatin1Char('-') : parts[i]));
    }
    return widest;
}

class CaptionFitTest : public TeachWindowFixture, public ::testing::WithParamInterface<Screen>
{
protected:
    QSize ScreenSize() const override { return {GetParam().width, GetParam().height}; }
    int32_t Language() const override { return GetParam().language; }

    void Report(const QString &where, const QString &caption, int needed, int room)
    {
        // Soft hyphens are removed from the printed caption so that it reads as it is shown.
        if (std::getenv("KORVEL_CAPTION_WIDTHS"))
            std::printf("%s | %s | %d of %d px\n", qPrintable(where),
                        qPrintable(QString(caption).remove(QChar(0x00AD))), needed, room);
    }

    // Every caption of the buttons fits its face; the visible ones share one size.
    void CheckStrip(const QString &where, const std::vector<std::pair<QWidget *, QString>> &buttons)
    {
        // Collects the point sizes of the visible captions; more than one entry after the loop
        // means the strip was drawn in mixed sizes.
        std::set<double> sizes;
        for (const auto &[control, caption] : buttons) {
            // Hidden buttons and empty captions are left out of both the fit checks and the
            // shared-size check.
            if (!control->isVisibleTo(window) || caption.isEmpty())
                continue;
            const QFont font = control->font();
            sizes.insert(font.pointSizeF());
            // The face loses kCaptionSideMargin on each side, so a 120 pixel button has 120 minus
            // twice that margin for its widest piece.
            const int room = control->width() - 2 * kCaptionSideMargin;
            const int widest = WidestPiece(font, caption);
            Report(where + QStringLiteral(" %1pt %2").arg(font.pointSizeF()).arg(font.family()),
                   caption, widest, room);
            EXPECT_LE(widest, room) << where.toStdString() << ": " << caption.toStdString();
            // The wrap is measured at least 1 pixel wide, so a button narrower than its margins
            // never gives a zero or negative width; the height the wrapped text needs must fit
            // above the bottom margin.
            const QRect wrapped
                = QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, room), 100000),
                                                  Qt::AlignHCenter | Qt::TextWordWrap, caption);
            EXPECT_LE(wrapped.height(), control->height() - kCaptionBottomMargin)
                << where.toStdString() << ": " << caption.toStdString();
            EXPECT_GE(font.pointSizeF(), kSmallestCaptionPoints);
        }
        EXPECT_LE(sizes.size(), 1u) << where.toStdString() << ": one size for the whole strip";
    }

    void CheckTitleAndTabs(const QString &where)
    {
        QLabel *title = Child<QLabel>(window, "lblTitle");
        const QFontMetrics metrics(title->font());
        const QRect room = title->contentsRect();
        // A wrapped title is measured at the room's width with unbounded height; an unwrapped one
        // counts as a single line of its advance and the font's height.
        const QRect needed = title->wordWrap()
            ? metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap,
                                   title->text())
            : QRect(0, 0, metrics.horizontalAdvance(title->text()), metrics.height());
        Report(where + QStringLiteral(" title"), title->text(), needed.width(), room.width());
        EXPECT_LE(needed.width(), room.width()) << title->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << title->text().toStdString();

        // The tab headers are measured against their own rectangles, with no icon allowance, and
        // must lie wholly inside the bar.
        QTabBar *tabs = Child<QTabBar>(window, "tsMainTabs");
        for (int i = 0; i < tabs->count(); ++i) {
            const int text = QFontMetrics(tabs->font()).horizontalAdvance(tabs->tabText(i));
            Report(where + QStringLiteral(" tab"), tabs->tabText(i), text,
                   tabs->tabRect(i).width());
            EXPECT_LE(text, tabs->tabRect(i).width()) << tabs->tabText(i).toStdString();
            // A header scrolled off the bar's edge is cut however wide it is.
            EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i)))
                << tabs->tabText(i).toStdString() << " at " << tabs->tabRect(i).x();
        }
    }

    void CheckMainButtons(const QString &where)
    {
        // The texts of main buttons 0 to 8, soft hyphens and all.
        constexpr int32_t captions[9]
            = {42063, 44016, 44017, 44018, 44019, 44020, 44021, 44022, 40008};
        // Index i of the resource array belongs to main button i, and the captions are checked in
        // the form DrawnCaption gives them.
        std::vector<std::pair<QWidget *, QString>> buttons;
        for (int i = 0; i < 9; ++i)
            buttons.push_back({MainButtonOf(window, i), DrawnCaption(GetResString(captions[i]))});
        CheckStrip(where + QStringLiteral(" main"), buttons);
    }

    void CheckBar(const QString &where, CommandBar &bar)
    {
        std::vector<std::pair<QWidget *, QString>> buttons;
        // Each button is paired with its control by index, and its caption is taken from the
        // button's own data.
        for (int i = 0; i < bar.Count(); ++i)
            buttons.push_back({bar.Control(i), DrawnCaption(bar.Button(i)->sCaption)});
        CheckStrip(where, buttons);
    }
};

TEST_P(CaptionFitTest, NoCaptionOrTitleIsCut)
{
    StartTeacher();
    dialogs.AllowUnexpected(true);
    // This is the prefix of the screenshot names, for example captions-800-de for the German case
    // at 800 x 600.
    const QString prefix = QStringLiteral("captions-%1-%2")
                               .arg(GetParam().width)
                               .arg(GetParam().language == 1031 ? "de" : "en");
    for (OperatingMode mode :
         {OperatingMode::Run, OperatingMode::Measure, OperatingMode::Program}) {
        const QString modeName = mode == OperatingMode::Measure ? QStringLiteral("measure")
            : mode == OperatingMode::Program                    ? QStringLiteral("program")
                                                                : QStringLiteral("run");
        SCOPED_TRACE(modeName.toStdString());
        // The modes run in one window in the listed order, so each mode's checks start from the
        // state the previous mode left behind.
        if (mode == OperatingMode::Measure) {
            window->CommandSetMeasure();
        } else if (mode == OperatingMode::Program) {
            EnterProgramMode();
        } else {
            std::string nothing;
            window->CommandSetRun(nothing, false);
        }
        // Settle runs before each round of measuring, so the window has taken in the mode change
        // first.
        Settle();
        CheckTitleAndTabs(modeName);
        CheckMainButtons(modeName);
        // Every tab the strip has in this mode is selected in turn, and its command strip is
        // checked and pictured.
        for (const std::string &tab : TabKeys(window)) {
            window->TabSet(tab);
            Settle();
            CheckBar(modeName + QStringLiteral(" tab ") + QString::fromStdString(tab),
                     TabButtonsOf(window));
            // The picture is written only when KORVEL_SHOTS names a folder.
            SaveShot(window,
                     prefix
                         + QStringLiteral("-%1-tab-%2").arg(modeName, QString::fromStdString(tab)));
        }
        // Only main buttons visible in this mode are walked; selecting one changes the sidebar,
        // whose buttons are then checked.
        for (int sidebar = 0; sidebar < 9; ++sidebar) {
            if (!MainButtonVisible(window, sidebar))
                continue;
            if (LatchedMainButton(window) != sidebar)
                window->SelectMainButton(sidebar);
            Settle();
            CheckBar(modeName + QStringLiteral(" sidebar %1").arg(sidebar), SidebarOf(window));
        }
    }
}

// Six cases in all: three screen sizes, each in both languages; the name function gives names such
// as 800German or 1920English.
INSTANTIATE_TEST_SUITE_P(Screens, CaptionFitTest,
                         ::testing::Values(Screen {800, 600, 1033}, Screen {800, 600, 1031},
                                           Screen {1024, 768, 1033}, Screen {1024, 768, 1031},
                                           Screen {1920, 1080, 1033}, Screen {1920, 1080, 1031}),
                         [](const auto &info) {
                             return std::to_string(info.param.width)
                                 + (info.param.language == 1031 ? "German" : "English");
                         });

} // namespace
