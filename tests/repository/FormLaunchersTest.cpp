/*
 * Tests two pick-lists built from settings keys. FormCMMUtilities lists the entries under
 * Common\Tools in the order of their SubMenus value. It answers the ProgID, followed by "[" and
 * the shown text, or a "@…@" ProgID on its own. FormRunApplications lists the keys under
 * Korvel\Applications by AppName and answers RunCommand. Each test scripts the modal dialog
 * through WhenModal and queues message box answers on the fixture's dialogs, which also records
 * every message asked.
 */
#include "repository/FormLaunchers.h"
#include "RepositoryDialogTest.h"
#include "dialogs/QtOperatorDialogs.h"
#include "repository/FormAbout.h"
#include "repository/RepositoryDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace korvel {
namespace {

using test::Tap;

class FormLaunchersTest : public RepositoryDialogTest
{
protected:
    // Four tool entries are registered: Sep has the caption "-", Measure takes its caption from a
    // resource, and Fixture has a "@…@" ProgID.
    void SetUp() override
    {
        RepositoryDialogTest::SetUp();
        RegEntry tools;
        tools.CreateKey("Common\\Tools");
        tools.SetString("SubMenus", "Probe|Sep|Measure|Fixture");
        Set("Common\\Tools\\Probe", {{"Caption", "Probe calibration"}, {"ProgID", "Korvel.Probe"}});
        Set("Common\\Tools\\Sep", {{"Caption", "-"}, {"ProgID", "x"}});
        Set("Common\\Tools\\Measure", {{"Caption", "@11481"}, {"ProgID", "Korvel.Measure"}});
        Set("Common\\Tools\\Fixture",
            {{"Caption", "Fixture check"}, {"ProgID", "@/parts/Fixture/partinfo.ini@"}});
    }
    static void Set(const std::string &key,
                    std::initializer_list<std::pair<const char *, const char *>> values)
    {
        RegEntry entry;
        entry.CreateKey(key);
        for (const auto &[name, text] : values)
            entry.SetString(name, text);
    }
    // Item views take mouse input on their viewport, so the click goes to the centre of the row's
    // rectangle there.
    static void TapRow(QListWidget *list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }
};

TEST_F(FormLaunchersTest, UtilityChoiceNeedsAnEntryAndAnswersProgIdAndText)
{
    // One OK answer is queued for the one message expected: pressing OK with nothing selected
    // shows it, and the dialog stays open.
    dialogs.AnswerMessageBox(kResultOk);
    QStringList shown;
    test::WhenModal([&](QWidget *dialog) {
        auto *form = static_cast<FormCMMUtilities *>(dialog);
        for (int row = 0; row < form->lstEntries()->count(); ++row)
            shown << form->lstEntries()->item(row)->text();
        Tap(form->cmdOK());
        EXPECT_TRUE(form->isVisible());
        TapRow(form->lstEntries(), 0);
        Tap(form->cmdOK());
    });
    FormCMMUtilities form;
    // The answer is "Korvel.Probe" + "[" + "[Probe calibration]", hence the doubled bracket.
    EXPECT_EQ(form.SelectUtility(), "Korvel.Probe[[Probe calibration]");
    EXPECT_EQ(shown, (QStringList {"[Probe calibration]", "[Fixture check]"}));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44002));
    EXPECT_EQ(dialogs.Questions()[0].style, kOkOnly | kInformation);
}

TEST_F(FormLaunchersTest, APartProgramUtilityAnswersItsInformationFileAndCancelNothing)
{
    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormCMMUtilities *>(dialog);
        QListWidget *list = form->lstEntries();
        TapRow(list, 1);
        // A double click on the row accepts the dialog without OK, and a "@…@" ProgID is answered
        // alone.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                           list->visualItemRect(list->item(1)).center());
    });
    FormCMMUtilities form;
    EXPECT_EQ(form.SelectUtility(), "@/parts/Fixture/partinfo.ini@");

    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormCMMUtilities *>(dialog);
        TapRow(form->lstEntries(), 0);
        // Cancel answers an empty string even with a row selected.
        Tap(form->cmdCancel());
    });
    FormCMMUtilities again;
    EXPECT_EQ(again.SelectUtility(), "");
}

TEST_F(FormLaunchersTest, ApplicationsAnswerTheirCommandLine)
{
    Set("Korvel\\Applications\\Editor",
        {{"AppName", "Text editor"}, {"RunCommand", "\"/usr/bin/text editor\" --new"}});
    Set("Korvel\\Applications\\Broken", {{"AppName", "Broken"}, {"RunCommand", "run \"half"}});
    Set("Korvel\\Applications\\Empty", {{"AppName", "No command"}});
    dialogs.AnswerMessageBox(kResultOk);
    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormRunApplications *>(dialog);
        // OK stays off until a row is selected. The entry without a command then does nothing on
        // OK, and it raises no message; the only message belongs to the unclosed quote.
        EXPECT_FALSE(form->cmdOK()->isEnabled());
        TapRow(form->lstEntries(),
               form->lstEntries()->row(
                   form->lstEntries()->findItems("No command", Qt::MatchExactly)[0]));
        EXPECT_TRUE(form->cmdOK()->isEnabled());
        Tap(form->cmdOK());
        EXPECT_TRUE(form->isVisible()) << "no command: OK does nothing";
        TapRow(
            form->lstEntries(),
            form->lstEntries()->row(form->lstEntries()->findItems("Broken", Qt::MatchExactly)[0]));
        Tap(form->cmdOK());
        EXPECT_TRUE(form->isVisible()) << "an unclosed quote is refused";
        TapRow(form->lstEntries(),
               form->lstEntries()->row(
                   form->lstEntries()->findItems("Text editor", Qt::MatchExactly)[0]));
        Tap(form->cmdOK());
    });
    FormRunApplications form;
    EXPECT_EQ(form.SelectApplication(), "\"/usr/bin/text editor\" --new");
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResStringFormat(40620, "run \"half"));
}

TEST_F(FormLaunchersTest, NoApplicationsMeansAnEmptyListAndOkOff)
{
    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormRunApplications *>(dialog);
        EXPECT_EQ(form->lstEntries()->count(), 0);
        EXPECT_FALSE(form->cmdOK()->isEnabled());
        Tap(form->cmdCancel());
    });
    FormRunApplications form;
    EXPECT_EQ(form.SelectApplication(), "");
    EXPECT_TRUE(RegEntry().TestKey("Korvel\\Applications")) << "the key is created";
}

// A second AppName "Editor" stops the list with an error whose title names the form, so only one
// entry is listed.
TEST_F(FormLaunchersTest, ASecondApplicationOfTheSameNameStopsTheListWithAnError)
{
    Set("Korvel\\Applications\\A", {{"AppName", "Editor"}, {"RunCommand", "a"}});
    Set("Korvel\\Applications\\B", {{"AppName", "Editor"}, {"RunCommand", "b"}});
    Set("Korvel\\Applications\\C", {{"AppName", "Viewer"}, {"RunCommand", "c"}});
    dialogs.AnswerMessageBox(kResultOk);
    FormRunApplications form;
    EXPECT_EQ(form.lstEntries()->count(), 1);
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_NE(dialogs.Questions()[0].title.find("FormRunApplications"), std::string::npos);
}

TEST_F(FormLaunchersTest, ButtonColumnsFitBesideTheList)
{
    // Each width is tried with a screen of width × 3 / 4 height; both forms must fit that width
    // and keep their buttons clear of the list.
    for (const int width : {800, 1024, 1920}) {
        SCOPED_TRACE(width);
        SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
        FormCMMUtilities utilities;
        EXPECT_EQ(utilities.cmdHelp()->geometry().bottom(),
                  utilities.lstEntries()->geometry().bottom());
        EXPECT_LT(utilities.cmdOK()->geometry().bottom(), utilities.cmdCancel()->geometry().top());
        EXPECT_GT(utilities.cmdOK()->geometry().left(), utilities.lstEntries()->geometry().right());
        EXPECT_LE(utilities.width(), width);
        FormRunApplications applications;
        EXPECT_EQ(applications.cmdOK()->geometry().top(),
                  applications.lstEntries()->geometry().top());
        EXPECT_LT(applications.cmdCancel()->geometry().bottom(),
                  applications.cmdHelp()->geometry().top());
        EXPECT_LE(applications.width(), width);
    }
}

TEST_F(FormLaunchersTest, SeamEntriesAndTheAboutWindow)
{
    QtOperatorDialogs qt;
    // The about and utility dialogs are reached through the QtOperatorDialogs seam. Clearing the
    // repository dialogs at the end keeps them from leaking into later tests.
    InstallRepositoryDialogs();
    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormCMMUtilities *>(dialog);
        TapRow(form->lstEntries(), 1);
        Tap(form->cmdOK());
    });
    EXPECT_EQ(qt.SelectUtility(), "@/parts/Fixture/partinfo.ini@");
    QString version, qtLine, licence;
    test::WhenModal([&](QWidget *dialog) {
        auto *about = static_cast<FormAbout *>(dialog);
        EXPECT_EQ(about->lblName()->text(), "KorvelTeacher");
        version = about->lblVersion()->text();
        qtLine = about->lblQt()->text();
        licence = about->lblLicence()->text();
        Tap(about->cmdOK());
    });
    qt.ShowAbout();
    SetRepositoryDialogs(nullptr);
    EXPECT_EQ(version.toStdString(), GetResStringFormat(40617, ProgramVersion()));
    EXPECT_FALSE(std::string(ProgramVersion()).empty());
    // The Qt line must carry the version of the Qt library running, as reported by qVersion.
    EXPECT_TRUE(qtLine.contains(QString::fromLatin1(qVersion())));
    EXPECT_EQ(licence.toStdString(), GetResString(40619));
}

} // namespace
} // namespace korvel
