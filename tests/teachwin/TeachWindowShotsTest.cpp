// The window at 800, 1024 and 1920 pixels in English and German: every sidebar of every mode
// fits its frame and the window, and with KORVEL_SHOTS set each is saved for a person to look at.
#include "TeachWindowFixture.h"

#include "support/qt/Child.h"
#include "support/qt/CutOff.h"
#include "support/qt/ModalHelpers.h"
#include "support/qt/ShotCase.h"
#include "support/qt/TeachWindowControls.h"

#include <QTabBar>

using namespace korvel;
using namespace korvel::test;

namespace {

class TeachWindowShotsTest : public TeachWindowFixture,
                             public ::testing::WithParamInterface<ShotCase>
{
protected:
    // Screen size and language come from the running ShotCase, so each case builds its window at
    // that size.
    QSize ScreenSize() const override { return {GetParam().width, GetParam().height}; }
    int32_t Language() const override { return GetParam().language; }
};

TEST_P(TeachWindowShotsTest, EverySidebarFitsInEveryMode)
{
    StartTeacher();
    dialogs.AllowUnexpected(true);
    // File names start with "teach-", the width, and "de" for language 1031 or "en" for any other.
    const QString prefix = QStringLiteral("teach-%1-%2")
                               .arg(GetParam().width)
                               .arg(GetParam().language == 1031 ? "de" : "en");
    // Each mode is entered through its own command. Run mode is given an empty string and false.
    for (OperatingMode mode :
         {OperatingMode::Measure, OperatingMode::Program, OperatingMode::Run}) {
        const char *modeName = mode == OperatingMode::Measure ? "measure"
            : mode == OperatingMode::Program                  ? "program"
                                                              : "run";
        SCOPED_TRACE(modeName);
        if (mode == OperatingMode::Measure) {
            window->CommandSetMeasure();
        } else if (mode == OperatingMode::Program) {
            EnterProgramMode();
        } else {
            std::string nothing;
            window->CommandSetRun(nothing, false);
        }
        Settle();
        // Switching modes must leave the window at the screen size.
        EXPECT_EQ(window->size(), ScreenSize());
        // Nine main-button places; hidden ones are skipped, and a button is selected only when
        // another is latched.
        for (int sidebar = 0; sidebar < 9; ++sidebar) {
            if (!MainButtonVisible(window, sidebar))
                continue;
            if (LatchedMainButton(window) != sidebar)
                window->SelectMainButton(sidebar);
            const QRect frame = Child(window, "fraSidebar")->geometry();
            EXPECT_TRUE(window->rect().contains(frame)) << sidebar;
            // Control geometry is checked against the frame's own rect, whose origin is (0, 0),
            // not against its place in the window.
            for (int i = 0; i < SidebarOf(window).Count(); ++i)
                EXPECT_TRUE(Child(window, "fraSidebar")
                                ->rect()
                                .contains(SidebarOf(window).Control(i)->geometry()))
                    << "sidebar " << sidebar << " button " << i;
            Settle();
            SaveShot(window, QStringLiteral("%1-%2-sidebar%3").arg(prefix, modeName).arg(sidebar));
        }
        for (int i = 0; i < TabButtonsOf(window).Count(); ++i)
            EXPECT_TRUE(Child(window, "picTabCommands")
                            ->rect()
                            .contains(TabButtonsOf(window).Control(i)->geometry()));
        // The panel under the sidebar must keep a height above zero.
        EXPECT_GT(Child(window, "picActiveProbe")->height(), 0)
            << "room for the panel under the sidebar";
        // Every tab header whole, whichever tab the operator picks.
        for (const std::string &key : TabKeys(window)) {
            window->TabSet(key);
            Settle();
            ExpectNothingCutOff(Child(window, "tsMainTabs"),
                                std::string(modeName) + " tab " + key + " "
                                    + ShotCaseName(GetParam()));
        }
    }
    // The report's text grows with the screen, and from 1024 pixels on its 80 columns fit.
    const QWidget *report = Child(window, "picReport");
    // At 1920 pixels and wider the report font must be at least 14 points, otherwise at least 8.
    // From 1024 pixels on, 80 '=' signs must fit its width.
    EXPECT_GE(report->font().pointSizeF(), GetParam().width >= 1920 ? 14.0 : 8.0);
    if (GetParam().width >= 1024) {
        EXPECT_LE(QFontMetrics(report->font()).horizontalAdvance(QString(80, QLatin1Char('='))),
                  report->width());
    }
    // Both texts are long enough to wrap into three lines, so the check below covers the wrapping.
    window->DisplayError(
        9999, "[Intentionally Generated Error with a Long Source that will wrap into three lines",
        "Error Description: Software Generated Error with an Extra Long "
        "Description that will also wrap into three lines]");
    Settle();
    // The long texts wrap inside their bands; none loses a line or a word's end.
    ExpectNothingCutOff(Child(window, "picErrors"), "error panel " + ShotCaseName(GetParam()));
    SaveShot(window, prefix + QStringLiteral("-error-panel"));
}

// One instance per ShotCase, each named by ShotCaseName, so failures and shots name their screen
// and language.
INSTANTIATE_TEST_SUITE_P(Screens, TeachWindowShotsTest, ::testing::ValuesIn(kShotCases),
                         [](const auto &info) { return ShotCaseName(info.param); });

} // namespace
