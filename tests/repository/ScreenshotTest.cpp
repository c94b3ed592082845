/*
 * Opens each repository dialog on a filled repository in two languages at three screen sizes. For
 * each one it checks that the dialog fits the screen and that nothing is cut off, then saves a
 * picture. SetUp writes program folders, some with long or accented names, along with three tools
 * and three applications, into the test configuration store. The dialogs then read that store when
 * they are built.
 */
#include "RepositoryDialogTest.h"
#include "repository/FormAbout.h"
#include "repository/FormLaunchers.h"
#include "repository/FormPartInfo.h"
#include "repository/FormSelectDrive.h"
#include "support/qt/CutOff.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace korvel {
namespace {

using test::SaveShot;

// Shows the dialog as the operator gets it, checks that nothing of it is cut off and saves its
// picture.
void Judge(QWidget *dialog, const QString &name)
{
    // Showing happens only when the dialog is hidden, so a dialog already on screen keeps its
    // selected page and rows. Processing events before the check lets pending layout and painting
    // happen first.
    if (!dialog->isVisible())
        dialog->show();
    QCoreApplication::processEvents();
    test::ExpectNothingCutOff(dialog, name.toStdString());
    SaveShot(dialog, name);
}

// Pictures of every repository dialog at the three screen widths in English and German, on a
// repository as a shop keeps it (KORVEL_SHOTS names the folder). The checks are what an
// operator needs to see: every program and folder text readable, nothing cut off the window.
class ScreenshotTest : public RepositoryDialogTest
{
protected:
    void SetUp() override
    {
        RepositoryDialogTest::SetUp();
        const char *customers[] = {"Albrecht Hydraulik", "Berger Motorenbau", "Cortec Aerospace",
                                   "Daimler Werk 50", "Eisenwerk Hünxe"};
        // The counter runs across every customer and year, so each Flansch name is unique. Each
        // year folder gets two programs, which is why the 2024 folder later lists 2.
        int number = 100;
        for (const char *customer : customers) {
            for (int year : {2023, 2024, 2025}) {
                const std::string folder
                    = std::string("Programs/") + customer + "/" + std::to_string(year);
                test::MakeProgram(dir, folder, "Flansch-" + std::to_string(number++), {});
                test::MakeProgram(dir, folder, "Gehäuse Ø40 Rev " + std::to_string(year % 10));
            }
        }
        for (const char *name :
             {"Bracket 7734-A", "Cover plate", "Cylinder head 4V", "Gear housing",
              "Pump flange DN50", "Valve body", "Welle Ø25 h6", "Zahnrad Z=42"})
            test::MakeProgram(dir, "Programs/Serie", name, {"x.vbp"});
        // Empty folders, one with a very long name, test how the tree shows texts that need room.
        test::MakeFolder(repository + "/Archiv");
        test::MakeFolder(repository + "/Prototypen");
        test::MakeFolder(repository + "/Prototypen/Versuch Kühlkanal mit sehr langem Namen 2025");
        RegEntry tools;
        tools.CreateKey("Common\\Tools");
        // SubMenus names three tool keys. "ABC"[i] picks the i-th letter as the name of the
        // matching subkey.
        tools.SetString("SubMenus", "A|B|C");
        const char *captions[] = {"Probe calibration", "Temperature compensation", "Fixture check"};
        for (int i = 0; i < 3; ++i) {
            RegEntry entry;
            entry.CreateKey(std::string("Common\\Tools\\") + "ABC"[i]);
            entry.SetString("Caption", captions[i]);
            entry.SetString("ProgID", "Korvel.Tool" + std::to_string(i));
        }
        for (const char *app : {"Text editor", "Calculator", "Statistics (SPC)"}) {
            RegEntry entry;
            entry.CreateKey(std::string("Korvel\\Applications\\") + app);
            entry.SetString("AppName", app);
            entry.SetString("RunCommand", "/usr/bin/true");
        }
    }
};

TEST_F(ScreenshotTest, EveryDialogAtEverySizeInEnglishAndGerman)
{
    const std::string info = repository + "/Serie/Pump flange DN50/partinfo.ini";
    for (const int32_t language : {1033, 1031}) {
        SetResLanguage(language);
        for (const int width : {800, 1024, 1920}) {
            SCOPED_TRACE(std::to_string(language) + " " + std::to_string(width));
            // Heights are 600 for 800, 768 for 1024 and 1080 for 1920.
            const int height = width == 1920 ? 1080 : width * 3 / 4;
            SetDialogScreen(DialogScreenSize {width, height, 15});
            const QString suffix = QStringLiteral("-%1-%2").arg(width).arg(language);

            FormSelectPart select;
            select.show();
            // Polls until the dialog is activated and its folder scan has finished. The assertion
            // fails if that does not happen within the default wait.
            ASSERT_TRUE(QTest::qWaitFor([&] { return select.Activated() && !select.Scanning(); }));
            ASSERT_NE(select.NodeOf(repository + "/Serie"), nullptr);
            EXPECT_EQ(select.NodeOf(repository + "/Serie/Valve body"), nullptr)
                << "a program is no folder node";
            QTreeWidgetItem *customer = select.NodeOf(repository + "/Eisenwerk Hünxe/2024");
            ASSERT_NE(customer, nullptr);
            select.tvMain()->setCurrentItem(customer);
            // Emitting the click signal as well as setting the current item makes the dialog react
            // as it would to an operator's click. The part list is then checked to hold the two
            // programs of that year.
            emit select.tvMain()->itemClicked(customer, 0);
            ASSERT_EQ(select.lvParts()->count(), 2);
            select.lvParts()->setCurrentRow(1);
            emit select.lvParts()->itemClicked(select.lvParts()->item(1));
            EXPECT_LE(select.width(), width);
            EXPECT_LE(select.height(), height);
            Judge(&select, "select-part" + suffix);
            select.hide();

            FormSelectDrive drive(repository);
            // A fixed list of four drives takes the place of the drive source, so the picture does
            // not depend on the machine's mounts.
            drive.SetDriveSource([&] {
                return std::vector<Drive> {
                    {Drive::Kind::Repository, repository, "Programs"},
                    {Drive::Kind::Home, "/home/operator", "operator"},
                    {Drive::Kind::Volume, "/run/media/operator/USB STICK", "USB STICK"},
                    {Drive::Kind::Volume, "/data", "Messdaten"}};
            });
            drive.optDrive()->setChecked(true);
            drive.lstDrives()->setCurrentRow(2);
            EXPECT_LE(drive.width(), width);
            Judge(&drive, "select-drive" + suffix);

            FormPartInfo partInfo;
            partInfo.Load(repository + "/Serie", info);
            EXPECT_LE(partInfo.width(), width);
            EXPECT_LE(partInfo.height(), height);
            Judge(&partInfo, "part-info-general" + suffix);
            // Pages 1 to 3 each get a picture. Page 0 was shot just before the loop as the general
            // page.
            for (int page = 1; page < 4; ++page) {
                partInfo.tsMain()->setCurrentIndex(page);
                Judge(&partInfo, QStringLiteral("part-info-page%1").arg(page) + suffix);
            }

            FormCMMUtilities utilities;
            utilities.lstEntries()->setCurrentRow(1);
            EXPECT_LE(utilities.width(), width);
            Judge(&utilities, "utilities" + suffix);
            FormRunApplications applications;
            applications.lstEntries()->setCurrentRow(0);
            EXPECT_LE(applications.width(), width);
            Judge(&applications, "applications" + suffix);
            FormAbout about;
            EXPECT_LE(about.width(), width);
            Judge(&about, "about" + suffix);
        }
    }
}

} // namespace
} // namespace korvel
