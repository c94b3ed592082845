/*
 * Tests the checks run before teaching starts: the one-shot automatic datum flag, the per-user
 * auto-datum setting, the tip 0 calibration check with its dialogs and controller commands, sphere
 * diameter parsing, property truthiness, the offline teach warning, and that every catalogue text
 * exists in the English and German string tables. FakeHost supplies machine state and records each
 * command posted to the controller in order. ScriptedOperatorDialogs gives preset answers and
 * records each question asked, so every test sets its answer before calling CheckTip0 or
 * CheckOfflineTeach.
 */
#include "teachwin/catalogue/TeachChecks.h"
#include "teachwin/catalogue/AutoDatumState.h"
#include "teachwin/catalogue/TeachCatalogue.h"

#include "services/AtomicFile.h"
#include "services/CommonTexts.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace korvel {
namespace {

// --- Automatic datum flags

TEST(AutoDatumState, TrueIsGivenOnceAndTheSettingIsReadOnlyWhenChecking)
{
    AutoDatumState flags;
    flags.Reset();
    // Counts calls of the setting callback, to show exactly when TakeAutoDatum consults the
    // setting.
    int reads = 0;
    auto setting = [&] {
        ++reads;
        return true;
    };
    // After Reset the check flag is on, so the first take reads the setting once, returns its
    // value and clears the check flag; later takes give false without reading.
    EXPECT_TRUE(flags.TakeAutoDatum(setting));
    EXPECT_FALSE(flags.CheckAutoDatum());
    EXPECT_FALSE(flags.TakeAutoDatum(setting)) << "one-shot";
    EXPECT_EQ(reads, 1);

    // "NEW" sets check again: the setting is read anew.
    flags.SetCheckAutoDatum(true);
    EXPECT_TRUE(flags.TakeAutoDatum(setting));
    EXPECT_EQ(reads, 2);

    // "OPEN" clears check: nothing is read, the flag as set by the controller is given.
    flags.SetCheckAutoDatum(false);
    flags.SetAutoDatum(true);
    // With checking off, the take returns the flag the controller set and clears it, as the false
    // Peek shows, without calling the setting.
    EXPECT_TRUE(flags.TakeAutoDatum(setting));
    EXPECT_FALSE(flags.PeekAutoDatum());
    EXPECT_EQ(reads, 2);
}

TEST(AutoDatumState, SettingOffGivesFalse)
{
    AutoDatumState flags;
    // A freshly constructed state starts with checking on, even without Reset.
    EXPECT_TRUE(flags.CheckAutoDatum());
    EXPECT_FALSE(flags.TakeAutoDatum([] { return false; }));
    // A false setting still clears the check flag, so the setting is not read again until the flag
    // is set anew.
    EXPECT_FALSE(flags.CheckAutoDatum());
}

TEST(AutoDatumState, UserSettingFromTheStore)
{
    test::TempRegistry registry;
    // A missing key and an empty key path both give false rather than failing.
    EXPECT_FALSE(ReadUserAutoDatum("Users\\Smith")) << "missing key";
    EXPECT_FALSE(ReadUserAutoDatum(""));
    RegEntry user;
    user.CreateKey("Users\\Smith");
    // "True" is read as on and "0" as off.
    user.SetString("AutoDatum", "True");
    EXPECT_TRUE(ReadUserAutoDatum("Users\\Smith"));
    user.SetString("AutoDatum", "0");
    EXPECT_FALSE(ReadUserAutoDatum("Users\\Smith"));
}

// --- Tip 0 and offline teach checks

class FakeHost : public TeachCheckHost
{
public:
    // MachineProperty answers from the properties map and gives Null for any name not in it;
    // posted keeps controller commands in call order.
    bool handlerCalibrated = false;
    std::map<std::string, Variant> properties;
    bool onLine = true;
    std::string userKey = "Users\\Smith";
    std::vector<std::string> posted;

    bool Tip0CalibratedByHandler() override { return handlerCalibrated; }
    Variant MachineProperty(const std::string &name) override
    {
        auto it = properties.find(name);
        return it == properties.end() ? Variant::Null() : it->second;
    }
    bool OnLine() override { return onLine; }
    std::string UserKey() override { return userKey; }
    void ControllerPost(const std::string &command) override { posted.push_back(command); }
};

class TeachChecks : public testing::Test
{
protected:
    // Points the program folder at the built binaries and selects language 1033, so GetResString
    // returns the English texts used in the expectations.
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
    }

    // Writes under Users\Smith, the same key FakeHost::UserKey returns by default, so the checks
    // read these values as the current user's.
    void SetUser(const std::string &name, const std::string &value)
    {
        RegEntry user;
        user.CreateKey("Users\\Smith");
        user.SetString(name, value);
    }

    test::TempRegistry registry;
    test::ScriptedOperatorDialogs dialogs;
    FakeHost host;
};

// Either the handler's calibration or a true Tip0Calibrated property is enough on its own: no
// question is asked and nothing is posted.
TEST_F(TeachChecks, CalibratedTip0AsksNothing)
{
    host.handlerCalibrated = true;
    CheckTip0(host);
    host.handlerCalibrated = false;
    host.properties["Tip0Calibrated"] = Variant(true);
    CheckTip0(host);
    EXPECT_TRUE(dialogs.Questions().empty());
    EXPECT_TRUE(host.posted.empty());
}

// Offline, the check only shows an OK-only notice and sends no command to the controller.
TEST_F(TeachChecks, OffLineMachineOnlyGetsANote)
{
    host.onLine = false;
    dialogs.AnswerMessageBox(kResultOk);
    CheckTip0(host);
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44275));
    EXPECT_EQ(dialogs.Questions()[0].style, kOkOnly | kInformation);
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(kTextNoticeTitle));
    EXPECT_TRUE(host.posted.empty());
}

// With no user settings the units are metric ("TQB ME") and the sphere is 19.05 mm. A DCC machine
// gets three prompt lines from strings 44272 to 44274 and "TQB AH" before "TQB GT 0".
TEST_F(TeachChecks, DccMachineMetricDefaults)
{
    host.properties["DCCAVAILABLE"] = Variant(true);
    dialogs.AnswerMessageBox(kResultYes);
    CheckTip0(host);
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44271));
    EXPECT_EQ(dialogs.Questions()[0].style, kYesNo);
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(42178));
    EXPECT_EQ(host.posted,
              std::vector<std::string>({
                  "TQB ME",
                  "TQB CF FX,  19.05",
                  "TQB PM @" + GetResString(44272) + "@",
                  "TQB PM @" + GetResString(44273) + "@",
                  "TQB PM @" + GetResString(44274) + "@",
                  "TQB AH",
                  "TQB GT 0",
              }));
}

// Inch units give "TQB IN" and the empty setting becomes 0.75, that is 19.05 mm divided by 25.4.
// Without DCCAVAILABLE the sequence ends "TQB CH", "TQB GT 0" instead of the prompts and "TQB AH".
TEST_F(TeachChecks, InchWithEmptyDiameterOnAManualMachine)
{
    SetUser("Units", "Inch");
    dialogs.AnswerMessageBox(kResultYes);
    CheckTip0(host);
    EXPECT_EQ(host.posted,
              std::vector<std::string>({"TQB IN", "TQB CF FX,  0.75", "TQB CH", "TQB GT 0"}));
}

// Answering No still posts the units line but none of the calibration lines, so the 25 mm setting
// never reaches the controller.
TEST_F(TeachChecks, NoToTheQuestionPostsOnlyTheUnits)
{
    SetUser("TipCalibrationSphereDiameter", "25");
    dialogs.AnswerMessageBox(kResultNo);
    CheckTip0(host);
    EXPECT_EQ(host.posted, std::vector<std::string>({"TQB ME"}));
}

TEST(TeachChecksDiameter, SphereDiameterFromTheSetting)
{
    struct Case
    {
        const char *setting;
        bool inch;
        double diameter;
    };
    // The leading number is parsed and trailing text such as " mm" is ignored. In inch mode the
    // value is taken as millimetres and divided by 25.4, so "25.4" gives 1.0.
    const Case cases[] = {
        {"", false, 19.05},
        {"25", false, 25.0},
        {"25.4 mm", false, 25.4},
        {" 30.5", false, 30.5},
        {"25.4", true, 1.0},
        {"", true, 0.75},
        // Not a number, zero or negative: a sphere of that size cannot be; the standard sphere.
        {"abc", false, 19.05},
        {"0", false, 19.05},
        {"-5", false, 19.05},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(CalibrationSphereDiameter(c.setting, c.inch), c.diameter, 1e-12) << c.setting;
}

TEST(TeachChecksDiameter, CalibrationLinesWriteTheDiameterInStrForm)
{
    // The diameter follows two spaces after the comma and is written without trailing zeros, so
    // 12.7 stays "12.7". With the flag set, each given text becomes a "TQB PM @text@" line,
    // followed by "TQB AH" and "TQB GT 0".
    EXPECT_EQ(Tip0CalibrationLines(19.05, false, {})[0], "TQB CF FX,  19.05");
    EXPECT_EQ(Tip0CalibrationLines(12.7, true, {"a", "b", "c"}),
              std::vector<std::string>({"TQB CF FX,  12.7", "TQB PM @a@", "TQB PM @b@",
                                        "TQB PM @c@", "TQB AH", "TQB GT 0"}));
}

TEST(TeachChecksProperty, TrueIshProperties)
{
    // The boolean true, the 16-bit integer -1 and the string "1" count as true; false, Null, an
    // empty Variant and any other string count as false.
    EXPECT_TRUE(PropertyIsTrue(Variant(true)));
    EXPECT_TRUE(PropertyIsTrue(Variant(int16_t(-1))));
    EXPECT_TRUE(PropertyIsTrue(Variant(std::string("1"))));
    EXPECT_FALSE(PropertyIsTrue(Variant(false)));
    EXPECT_FALSE(PropertyIsTrue(Variant::Null()));
    EXPECT_FALSE(PropertyIsTrue(Variant()));
    EXPECT_FALSE(PropertyIsTrue(Variant(std::string("maybe"))));
}

TEST(TeachChecksOffline, WarningCondition)
{
    struct Case
    {
        bool onLine;
        const char *stored, *simple;
        bool warn;
    };
    // The warning is needed only offline and only when the stored wizard is empty or equal to the
    // simple wizard; a different full wizard, or being online, gives no warning.
    const Case cases[] = {
        {true, "", "", false},
        {false, "", "", true},
        {false, "", "Acme.Simple", true},
        {false, "Acme.Simple", "Acme.Simple", true},
        {false, "Acme.Full", "Acme.Simple", false},
        {false, "Acme.Full", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OfflineTeachNeedsWarning(c.onLine, c.stored, c.simple), c.warn)
            << c.onLine << " '" << c.stored << "' '" << c.simple << "'";
}

TEST_F(TeachChecks, OfflineTeachWarnsWithTheSimpleWizard)
{
    host.onLine = false;
    RegEntry settings;
    settings.CreateKey("Korvel\\Settings");
    settings.SetString("MeasureWizard", "Acme.Simple");
    settings.SetString("SimpleMeasureWizard", "Acme.Simple");
    dialogs.AnswerMessageBox(kResultOk);
    // The stored wizard equals the simple one, so one notice with string 44276 is shown.
    CheckOfflineTeach(host);
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44276));
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(kTextNoticeTitle));

    settings.SetString("MeasureWizard", "Acme.Full");
    CheckOfflineTeach(host);
    host.onLine = true;
    settings.SetString("MeasureWizard", "");
    CheckOfflineTeach(host);
    // Switching to a full wizard offline, then going online with an empty wizard, adds no
    // question, so the count is still the single notice and nothing was posted.
    EXPECT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_TRUE(host.posted.empty());
}

// --- Texts: every caption and tip of the catalogue exists in English and German

TEST(CatalogueTexts, EveryCaptionAndTipHasATextInBothLanguages)
{
    // Collects entries across every mode 0 to 3, both part pages, and all the state flags off or
    // on together, from every sidebar and the five tab strips.
    std::vector<CatalogueEntry> all;
    for (int mode = 0; mode <= 3; ++mode)
        for (int page = 1; page <= 2; ++page)
            for (bool flag : {false, true}) {
                CatalogueState s;
                s.mode = mode;
                s.partPage = page;
                s.onLine = s.dcc = s.probeHead = flag;
                s.rotateChoice = s.shadeChoice = flag ? 2 : 1;
                for (int sidebar = 0; sidebar < Sidebar::Count; ++sidebar)
                    for (auto &e : SidebarEntries(sidebar, s))
                        all.push_back(e);
                for (TabPage tab : {TabPage::Report, TabPage::Edit, TabPage::PartPage,
                                    TabPage::ViewPage, TabPage::Features})
                    for (auto &e : TabStripEntries(tab, s))
                        all.push_back(e);
            }
    // Guards against an empty collection, which would let the text checks below pass without
    // checking anything.
    ASSERT_GT(all.size(), 100u);
    // Read the shipped tables themselves: a lookup would answer a missing id with a fallback.
    for (const char *language : {"ENU", "DEU"}) {
        std::map<int32_t, std::string> table;
        // Blocks 42000 and 44000 each come from their own file named by ResLibraryName and are
        // merged into one table; a duplicate id keeps the text read last.
        for (int32_t block : {42000, 44000}) {
            std::string contents;
            const std::string file = std::string(KORVEL_SOURCE_DIR) + "/resources/strings/"
                + ResLibraryName(block, language);
            ASSERT_TRUE(ReadWholeFile(file, contents)) << file;
            for (auto &[id, text] : ParseStringTable(contents))
                table[id] = text;
        }
        for (const CatalogueEntry &e : all) {
            for (int32_t id : {e.caption, e.tip}) {
                auto it = table.find(id);
                // Both the caption and the tip id must be present and non-empty in the language's
                // merged table.
                EXPECT_TRUE(it != table.end() && !it->second.empty())
                    << "text " << id << " missing in " << language << " for " << e.command;
            }
        }
    }
}

} // namespace
} // namespace korvel
