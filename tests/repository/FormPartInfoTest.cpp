/*
 * Tests for the FormPartInfo dialog, which shows one part program's information file and writes
 * the edited settings back to it. The fixture writes a sample file with [Part] and [Report]
 * sections. Each test first registers a test::WhenModal callback, then calls Display, which blocks
 * while the dialog is open and returns true for OK and false for Cancel. The callback checks the
 * controls, edits them and closes the dialog. After Display returns, the test reads the file again
 * with ReadIniString, and checks the prompts recorded by the scripted dialogs.
 */
#include "repository/FormPartInfo.h"
#include "RepositoryDialogTest.h"
#include "dialogs/QtOperatorDialogs.h"
#include "repository/RepositoryDialogs.h"
#include "services/IniFile.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

namespace korvel {
namespace {

using test::Tap;

class FormPartInfoTest : public RepositoryDialogTest
{
protected:
    // Each test starts from this file. Several keys are chosen for a case: ReportFile is a bare
    // file name, which the form does not show as a folder; LogMode=false selects the partial log;
    // CSVMaxRecord=20 must survive a save; there is no PrintMode and no Graphics key.
    std::string file
        = dir.Write("Programs/Flange/partinfo.ini",
                    "[Part]\r\nName=Flange\r\nSerialNumber=OLD-7\r\nLibraryName=Lib\r\n"
                    "[Report]\r\nReportStatus=2\r\nReportFile=report.txt\r\n"
                    "LogStatus=1\r\nLogMode=false\r\nLogFile=/data/logs\r\n"
                    "CSVMaxRecord=20\r\n");
    std::string folder = dir.File("Programs/Flange");

    // Clicks the centre of the tab's rectangle instead of calling setCurrentIndex. The change then
    // goes through the tab bar's own mouse handling, which the form can refuse, as the CSV test
    // relies on.
    static void TapTab(QTabBar *tabs, int index)
    {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    }
};

TEST_F(FormPartInfoTest, ShowsTheFileAndWritesTheEditedSettingsOnOk)
{
    // The callback must be registered before Display, because Display does not return until the
    // dialog is closed.
    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormPartInfo *>(dialog);
        EXPECT_EQ(form->windowTitle().toStdString(), GetResStringFormat(44230, "Flange"));
        EXPECT_EQ(form->lblName()->text(), "Flange");
        EXPECT_TRUE(form->lblName()->font().bold());
        EXPECT_EQ(form->txtSerialNumber()->text(), "") << "the serial number box starts empty";
        EXPECT_TRUE(form->optReport(2)->isChecked());
        EXPECT_TRUE(form->chkPrint()->isChecked()) << "no PrintMode: ticked";
        EXPECT_EQ(form->txtReportFolder()->text(), "") << "a file name is no folder";
        EXPECT_TRUE(form->optLog(1)->isChecked());
        EXPECT_TRUE(form->optLogPartial()->isChecked());
        EXPECT_EQ(form->txtLogFolder()->text(), "/data/logs");
        EXPECT_TRUE(form->optCsv(0)->isChecked());
        EXPECT_FALSE(form->txtCsvFile()->isEnabled());
        QTest::keyClicks(form->txtSerialNumber(), "SN 4711");
        // Each tab is tapped before the controls on its page, so that those controls are visible
        // and can take the clicks.
        TapTab(form->tsMain(), 1);
        Tap(form->optReport(3));
        Tap(form->chkPrint());
        TapTab(form->tsMain(), 2);
        Tap(form->optLogFull());
        Tap(form->optLog(2));
        Tap(form->cmdOK());
    });
    FormPartInfo form;
    EXPECT_TRUE(form.Display(folder, file));
    const auto value = [&](const char *section, const char *key) {
        return ReadIniString(file, section, key);
    };
    // A single OK writes the whole set. Values come from the edits (serial number, report 3, print
    // off so PrintMode 0, log 2, full log so LogMode true). Values are also rewritten from the
    // form: LibraryName and ReportFile become empty, Graphics is added as true, and CSVMaxRecord
    // keeps 20.
    EXPECT_EQ(value("Part", "SerialNumber"), "SN 4711");
    EXPECT_EQ(value("Part", "LibraryName"), "");
    EXPECT_EQ(value("Report", "Graphics"), "true");
    EXPECT_EQ(value("Report", "ReportStatus"), "3");
    EXPECT_EQ(value("Report", "PrintMode"), "0");
    EXPECT_EQ(value("Report", "ReportFile"), "");
    EXPECT_EQ(value("Report", "LogStatus"), "2");
    EXPECT_EQ(value("Report", "LogMode"), "true");
    EXPECT_EQ(value("Report", "CSVStatus"), "0");
    EXPECT_EQ(value("Report", "CSVMaxRecord"), "20");
}

TEST_F(FormPartInfoTest, CancelWritesNothing)
{
    // The value is read before the dialog opens, so the check below holds whatever the fixture
    // file contains.
    const std::string before = ReadIniString(file, "Part", "SerialNumber");
    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormPartInfo *>(dialog);
        QTest::keyClicks(form->txtSerialNumber(), "SN 1");
        Tap(form->cmdCancel());
    });
    FormPartInfo form;
    EXPECT_FALSE(form.Display(folder, file));
    EXPECT_EQ(ReadIniString(file, "Part", "SerialNumber"), before);
    // OK always writes Graphics=true. An empty Graphics value therefore shows that Cancel wrote no
    // key at all.
    EXPECT_EQ(ReadIniString(file, "Report", "Graphics"), "");
}

TEST_F(FormPartInfoTest, CsvNormalWithoutAFileKeepsOkOffAndTheCsvPageInFront)
{
    // The queued OK answers the message shown when the user tries to leave the CSV page while no
    // CSV file is named.
    dialogs.AnswerMessageBox(kResultOk);
    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormPartInfo *>(dialog);
        TapTab(form->tsMain(), 3);
        Tap(form->optCsv(1));
        EXPECT_TRUE(form->txtCsvFile()->isEnabled());
        EXPECT_FALSE(form->cmdOK()->isEnabled());
        TapTab(form->tsMain(), 0);
        EXPECT_EQ(form->tsMain()->currentIndex(), 3) << "the CSV page cannot be left";
        EXPECT_TRUE(form->Page(3)->isVisible());
        QTest::keyClicks(form->txtCsvFile(), "flange.csv");
        EXPECT_TRUE(form->cmdOK()->isEnabled());
        TapTab(form->tsMain(), 0);
        EXPECT_EQ(form->tsMain()->currentIndex(), 0);
        Tap(form->cmdOK());
    });
    FormPartInfo form;
    EXPECT_TRUE(form.Display(folder, file));
    EXPECT_EQ(ReadIniString(file, "Report", "CSVStatus"), "1");
    EXPECT_EQ(ReadIniString(file, "Report", "CSVFile"), "flange.csv");
    // Only the first attempt to leave the page was refused, so exactly one message was shown. Its
    // text and title are resources 44257 and 44258.
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44257));
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(44258));
}

TEST_F(FormPartInfoTest, CsvNormalCheckedByAnAssistiveToolEnablesTheFileBox)
{
    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormPartInfo *>(dialog);
        TapTab(form->tsMain(), 3);
        QAccessibleInterface *normal = QAccessible::queryAccessibleInterface(form->optCsv(1));
        ASSERT_NE(normal, nullptr);
        ASSERT_NE(normal->actionInterface(), nullptr);
        const QStringList actions = normal->actionInterface()->actionNames();
        ASSERT_FALSE(actions.isEmpty());
        // The first accessible action checks the radio button without a mouse click. The form must
        // therefore react to the checked state itself for the file box to become enabled.
        normal->actionInterface()->doAction(actions.front());
        EXPECT_TRUE(form->optCsv(1)->isChecked());
        EXPECT_TRUE(form->txtCsvFile()->isEnabled());
        EXPECT_FALSE(form->cmdOK()->isEnabled()) << "a file is still to be named";
        Tap(form->cmdCancel());
    });
    FormPartInfo form;
    EXPECT_FALSE(form.Display(folder, file));
}

// A program on read-only storage still runs: OK tells once that the settings were not kept
// and goes ahead.
TEST_F(FormPartInfoTest, AFileThatCannotBeWrittenIsToldOnceAndOkGoesAhead)
{
    dialogs.AnswerMessageBox(kResultOk);
    test::WhenModal([&](QWidget *dialog) {
        auto *form = static_cast<FormPartInfo *>(dialog);
        Tap(form->cmdOK());
    });
    FormPartInfo form;
    // The "file" is a folder: no write can succeed.
    EXPECT_TRUE(form.Display(folder, folder));
    // Display still returns true after the failed write. Exactly one OK-only exclamation message
    // was shown.
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].style, kOkOnly | kExclamation);
    // rfind with position 0 returning 0 is a starts-with test. Only the first 30 characters of
    // resource 40622, formatted with the folder and an empty second argument, must match.
    EXPECT_EQ(
        dialogs.Questions()[0].text.rfind(GetResStringFormat(40622, folder, "").substr(0, 30), 0),
        0u)
        << dialogs.Questions()[0].text;
}

TEST_F(FormPartInfoTest, TextBoxesOpenTheKeyboardOnATouchScreen)
{
    SetTouchScreen(true);
    // Answers are used in order: the first goes to the serial number box and the second to the
    // report folder box. The recorded prompts are resource 44262 and then 44261.
    dialogs.AnswerText("SN-9");
    dialogs.AnswerText("/data/reports");
    test::WhenModal([](QWidget *dialog) {
        auto *form = static_cast<FormPartInfo *>(dialog);
        QTest::mouseClick(form->txtSerialNumber(), Qt::LeftButton);
        TapTab(form->tsMain(), 1);
        QTest::mouseClick(form->txtReportFolder(), Qt::LeftButton);
        Tap(form->cmdOK());
    });
    FormPartInfo form;
    EXPECT_TRUE(form.Display(folder, file));
    EXPECT_EQ(ReadIniString(file, "Part", "SerialNumber"), "SN-9");
    EXPECT_EQ(ReadIniString(file, "Report", "ReportFile"), "/data/reports");
    ASSERT_EQ(dialogs.Questions().size(), 2u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44262));
    EXPECT_EQ(dialogs.Questions()[1].text, GetResString(44261));
    EXPECT_EQ(dialogs.Questions()[1].title, "") << "the box's own text";
}

TEST_F(FormPartInfoTest, ReachedThroughTheQtOperatorDialogs)
{
    QtOperatorDialogs qt;
    // No repository dialogs are installed yet, so PartInformation returns false without opening
    // the form.
    EXPECT_FALSE(qt.PartInformation(folder, file)) << "without the repository: as the console";
    InstallRepositoryDialogs();
    test::WhenModal([](QWidget *dialog) { Tap(static_cast<FormPartInfo *>(dialog)->cmdOK()); });
    EXPECT_TRUE(qt.PartInformation(folder, file));
    // The installed dialogs are cleared again, so they do not outlast this test.
    SetRepositoryDialogs(nullptr);
    EXPECT_EQ(ReadIniString(file, "Report", "Graphics"), "true");
}

TEST_F(FormPartInfoTest, ButtonsFitAtEverySize)
{
    // Two languages and three screen widths. The height is three quarters of the width, so the
    // screens are 800×600, 1024×768 and 1920×1440.
    for (const int32_t language : {1033, 1031}) {
        SetResLanguage(language);
        for (const int width : {800, 1024, 1920}) {
            SCOPED_TRACE(std::to_string(language) + " " + std::to_string(width));
            SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
            FormPartInfo form;
            // Load fills the form without showing it modally, so no callback is needed to measure
            // it.
            form.Load(folder, file);
            EXPECT_LE(form.width(), width);
            EXPECT_LE(form.height(), width * 3 / 4);
            EXPECT_GE(form.cmdOK()->geometry().left(), 0);
            // OK, Cancel and Help must sit left to right without overlapping, all within the form.
            EXPECT_LT(form.cmdOK()->geometry().right(), form.cmdCancel()->geometry().left());
            EXPECT_LT(form.cmdCancel()->geometry().right(), form.cmdHelp()->geometry().left());
            EXPECT_LE(form.cmdHelp()->geometry().right(), form.width());
        }
    }
}

} // namespace
} // namespace korvel
