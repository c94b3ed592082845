// The Trends tab: control chart and figures of a characteristic over stored runs.
#include "monitors/ui/TrendsView.h"
#include "results/ResultsLocation.h"
#include "results/ResultsRecorder.h"
#include "services/StringRes.h"
#include "support/PdfInfo.h"
#include "support/TempDir.h"
#include "support/qt/ModalHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace korvel;

namespace {

// Stores runs of "Bracket" whose CIR1.D follows the values given.
std::shared_ptr<results::ResultsStore> StoreWith(const std::string &path,
                                                 const std::vector<double> &values)
{
    // The pointer OpenReader returns is released into a shared_ptr, so the recorder and the view
    // read one store.
    auto store = std::shared_ptr<results::ResultsStore>(
        results::OpenReader(results::ParseLocation(path)).release());
    results::ResultsRecorder recorder(store);
    for (double value : values) {
        char line[128];
        // Example: 12.0312 gives "R|CIR1|D|12.000|12.0312|-0.050|0.050": nominal 12, the value to
        // four places, then the two tolerances.
        std::snprintf(line, sizeof line, "R|CIR1|D|12.000|%.4f|-0.050|0.050", value);
        // Each value becomes one stored run of program Bracket, in which CIR1.X is measured before
        // CIR1.D. The characteristic list below relies on that order.
        for (const std::string &text :
             {std::string("!I"), std::string("!V PG Bracket"), std::string("!S"),
              std::string("F|CIR1|4"), std::string("R|CIR1|X|20.000|20.001|-0.1|0.1"),
              std::string(line), std::string("!T")})
            recorder.Take(text);
    }
    return store;
}

// Values wobble within ±0.004 of 12.0, and the last four jump by +0.03 for the chart rules to
// flag. With count 24, runs 20 to 23 are near 12.03.
std::vector<double> Drifting(int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(12.0 + 0.004 * std::sin(i * 1.7) + (i >= count - 4 ? 0.03 : 0));
    return values;
}

class TrendsViewTest : public testing::TestWithParam<int32_t>
{
protected:
    // Resources come from the build's binary folder in the parameter's language. TearDown goes
    // back to 1033 and clears the folder, so later tests start alike.
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(GetParam());
    }
    void TearDown() override
    {
        SetResLanguage(1033);
        SetProgramFolder("");
    }
    test::TempDir dir;
};

} // namespace

TEST_P(TrendsViewTest, ShowsCapabilityFromTwentyRunsAndMarksRulePoints)
{
    TrendsView view;
    view.UseStore(StoreWith(dir.File("r.sqlite3"), Drifting(24)));
    view.resize(1000, 640);
    view.Refresh();
    ASSERT_TRUE(view.Select("Bracket", "CIR1.D"));
    const auto &figures = view.Chart().Figures();
    // 24 runs is at least the twenty the test name asks for, so a Cpk is expected.
    EXPECT_EQ(figures.count, 24);
    ASSERT_TRUE(figures.cpk);
    EXPECT_GT(figures.RulePoints(), 0); // the jump at the end
    const QString text = view.FiguresText();
    EXPECT_TRUE(text.contains(QStringLiteral("Cpk"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(figures.RulePoints()))) << text.toStdString();
    // The lists hold the program and both characteristics, in the order the runs measure them.
    auto *characteristics = view.findChild<QComboBox *>(QStringLiteral("cboTrendCharacteristic"));
    ASSERT_TRUE(characteristics);
    ASSERT_EQ(characteristics->count(), 2);
    EXPECT_EQ(characteristics->itemText(0), QStringLiteral("CIR1.X"));
    // Finger-sized: every control at least about 9 mm high.
    const int finger = int(view.logicalDpiY() * 9 / 25.4);
    for (QWidget *control :
         {static_cast<QWidget *>(characteristics),
          static_cast<QWidget *>(view.findChild<QPushButton *>(QStringLiteral("cmdTrendPrint")))})
        EXPECT_GE(control->height(), finger);
    test::SaveShot(&view, QStringLiteral("trends-1000-%1").arg(GetParam()));
    // A second shot at 800 × 480 shows the layout on the small screen too.
    view.resize(800, 480);
    test::SaveShot(&view, QStringLiteral("trends-800-%1").arg(GetParam()));
}

TEST_P(TrendsViewTest, SaysHowManyMoreRunsAreNeeded)
{
    TrendsView view;
    view.UseStore(StoreWith(dir.File("r.sqlite3"), Drifting(8)));
    view.resize(800, 480);
    view.Refresh();
    ASSERT_TRUE(view.Select("Bracket", "CIR1.D"));
    EXPECT_FALSE(view.Chart().Figures().cp);
    // With 8 runs stored, 20 - 8 = 12 more are needed, and that figure goes into the message.
    const std::string expected = GetResStringFormat(49008, std::string("12"));
    EXPECT_TRUE(view.FiguresText().contains(QString::fromStdString(expected)))
        << view.FiguresText().toStdString();
}

TEST_P(TrendsViewTest, PrintsOnePage)
{
    // Page counting needs the pdfinfo tool, so without it the test is skipped, not failed.
    if (!test::HavePdfInfo())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    TrendsView view;
    view.UseStore(StoreWith(dir.File("r.sqlite3"), Drifting(30)));
    view.resize(1000, 640);
    view.Refresh();
    ASSERT_TRUE(view.Select("Bracket", "CIR1.D"));
    const std::string folder = dir.File("pdf");
    // With the variable set, Print writes a PDF into that folder and answers its path. It is unset
    // at once so other tests print as usual.
    setenv("KORVEL_PRINT_TO_PDF", folder.c_str(), 1);
    const std::string file = view.Print();
    unsetenv("KORVEL_PRINT_TO_PDF");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(test::PdfPages(file), 1);
}

TEST(TrendsView, WithoutADatabaseSaysSo)
{
    SetProgramFolder(KORVEL_BIN_DIR);
    SetResLanguage(1033);
    // Settings without a database location: Refresh has to show the message and leave the chart
    // with no runs.
    test::TempRegistry registry;
    TrendsView view;
    view.Refresh();
    EXPECT_EQ(view.MessageText().toStdString(), GetResString(49006));
    EXPECT_EQ(view.Chart().Figures().count, 0);
    SetProgramFolder("");
}

// Each TEST_P runs once for each of the two language values.
INSTANTIATE_TEST_SUITE_P(Languages, TrendsViewTest, testing::Values(1033, 1031));
