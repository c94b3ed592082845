/*
 * Tests for the CAD export dialog. They cover the static ExportPath builder and the dialog's
 * starting state. They check how a typed file name drives the OK button and which button is the
 * default, and how Prepare fills the folder tree. They cover accepting and cancelling, the report
 * for a drive that cannot be opened, and the layout in two resource languages. The fixture points
 * string resources at the build's binary folder and fixes a language, so the window title and
 * texts resolve; TearDown clears the folder again.
 */
#include "monitors/ui/FormExportCAD.h"
#include "support/qt/Child.h"
#include "support/qt/CutOff.h"
#include "support/qt/ModalHelpers.h"

#include "services/StringRes.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::Child;

namespace {

class FormExportCADTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
    }
    void TearDown() override { SetProgramFolder(""); }
};

} // namespace

// ExportPath adds an extension only when the file name has no dot. Type 2 gives .dxf, 1 gives
// .igs, 3 gives .smd, and 7 here gives .txt. A name that already has a dot keeps its own extension
// whatever the type or case, so "BRACKET.DXF" with type 3 stays as it is. A dot in the folder
// ("/home/op/.exports") does not count, and the root folder "/" is not given a second slash.
TEST(FormExportCADPathTest, ExtensionOnlyWithoutADotInTheFileName)
{
    struct Row
    {
        const char *folder;
        const char *file;
        int16_t type;
        const char *expected;
    };
    const Row rows[] = {
        {"/data/My Designs", "bracket", 2, "/data/My Designs/bracket.dxf"},
        {"/data/My Designs", "bracket", 1, "/data/My Designs/bracket.igs"},
        {"/data/My Designs", "bracket", 3, "/data/My Designs/bracket.smd"},
        {"/data/My Designs", "bracket", 7, "/data/My Designs/bracket.txt"},
        {"/data/My Designs", "bracket.iges", 2, "/data/My Designs/bracket.iges"},
        {"/data/My Designs", "BRACKET.DXF", 3, "/data/My Designs/BRACKET.DXF"},
        {"/home/op/.exports", "bracket", 2, "/home/op/.exports/bracket.dxf"},
        {"/", "part", 3, "/part.smd"},
    };
    // SCOPED_TRACE labels any failure with the row's file name, because several rows share a
    // folder and would otherwise be hard to tell apart.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(FormExportCAD::ExportPath(row.folder, row.file, row.type), row.expected);
    }
}

TEST_F(FormExportCADTest, StartsWithSmdAndOkDisabled)
{
    // A form that has not been prepared or accepted reports no export selected, with OK disabled
    // so it cannot be accepted yet.
    FormExportCAD form;
    EXPECT_EQ(form.windowTitle(), QString::fromStdString(GetResString(44324)));
    EXPECT_EQ(form.ExportType(), FormExportCAD::kSmd);
    // The format radio buttons are named "optFormat" followed by the type number, which is how the
    // tests find the button for a given kind.
    EXPECT_TRUE(Child<QRadioButton>(&form, QStringLiteral("optFormat%1").arg(FormExportCAD::kSmd))
                    ->isChecked());
    EXPECT_EQ(
        Child<QRadioButton>(&form, QStringLiteral("optFormat%1").arg(FormExportCAD::kIges))->text(),
        "IGES");
    EXPECT_FALSE(Child<QPushButton>(&form, "cmdOK")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(&form, "cmdCancel")->isDefault());
    EXPECT_FALSE(form.ExportSelected());
}

// OK is enabled and default exactly while the file name is non-empty. Clearing it hands the
// default back to Cancel, so pressing Enter cannot accept an empty name.
TEST_F(FormExportCADTest, FileNameEnablesOkAndMakesItTheDefault)
{
    FormExportCAD form;
    Child<QLineEdit>(&form, "txtFileName")->setText("b");
    EXPECT_TRUE(Child<QPushButton>(&form, "cmdOK")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(&form, "cmdOK")->isDefault());
    EXPECT_FALSE(Child<QPushButton>(&form, "cmdCancel")->isDefault());
    Child<QLineEdit>(&form, "txtFileName")->clear();
    EXPECT_FALSE(Child<QPushButton>(&form, "cmdOK")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(&form, "cmdCancel")->isDefault());
}

TEST_F(FormExportCADTest, OkChoosesTheFileInTheFolder)
{
    test::TempDir dir;
    QDir(QString::fromStdString(dir.Path())).mkpath("My Designs/old");
    const QString folder = QString::fromStdString(dir.Path()) + "/My Designs";
    FormExportCAD form;
    // Prepare stores the folder in its cleaned form and selects it in the tree. The tree's current
    // item is the folder itself, its children are its subfolders, and its ancestors lead up to "/"
    // as the top-level item.
    form.Prepare(folder);
    EXPECT_EQ(form.Folder(), QDir::cleanPath(folder));
    ASSERT_NE(Child<QTreeWidget>(&form, "dirFolder")->currentItem(), nullptr);
    EXPECT_EQ(Child<QTreeWidget>(&form, "dirFolder")->currentItem()->text(0), "My Designs");
    // The subfolder is listed below the folder.
    ASSERT_EQ(Child<QTreeWidget>(&form, "dirFolder")->currentItem()->childCount(), 1);
    EXPECT_EQ(Child<QTreeWidget>(&form, "dirFolder")->currentItem()->child(0)->text(0), "old");
    // Its ancestors up to the root.
    EXPECT_EQ(Child<QTreeWidget>(&form, "dirFolder")->topLevelItem(0)->text(0), "/");

    // Clicking the DXF button changes ExportType, so the accepted file gets ".dxf" under the
    // cleaned folder, as ExportPath would build it.
    Child<QRadioButton>(&form, QStringLiteral("optFormat%1").arg(FormExportCAD::kDxf))->click();
    EXPECT_EQ(form.ExportType(), FormExportCAD::kDxf);
    Child<QLineEdit>(&form, "txtFileName")->setText("bracket");
    Child<QPushButton>(&form, "cmdOK")->click();
    EXPECT_TRUE(form.ExportSelected());
    EXPECT_EQ(form.ExportFile(), QDir::cleanPath(folder) + "/bracket.dxf");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(FormExportCADTest, ChoosingAFolderInTheFolderBox)
{
    test::TempDir dir;
    QDir(QString::fromStdString(dir.Path())).mkpath("a/b");
    FormExportCAD form;
    form.Prepare(QString::fromStdString(dir.Path()) + "/a");
    ASSERT_EQ(Child<QTreeWidget>(&form, "dirFolder")->currentItem()->childCount(), 1);
    QTreeWidgetItem *child = Child<QTreeWidget>(&form, "dirFolder")->currentItem()->child(0);
    ASSERT_EQ(child->text(0), "b");
    // Emitting itemClicked directly stands in for a user click on the subfolder. processEvents
    // runs any queued work before Folder is read.
    emit Child<QTreeWidget>(&form, "dirFolder")->itemClicked(child, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Folder(), QString::fromStdString(dir.Path()) + "/a/b");
}

TEST_F(FormExportCADTest, CancelChoosesNothing)
{
    FormExportCAD form;
    form.Prepare(QDir::tempPath());
    Child<QLineEdit>(&form, "txtFileName")->setText("x");
    // Cancel rejects the dialog and selects nothing, even with a file name typed.
    Child<QPushButton>(&form, "cmdCancel")->click();
    EXPECT_FALSE(form.ExportSelected());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(FormExportCADTest, DriveThatCannotBeOpenedIsReportedAndTheRootReturns)
{
    // The scripted dialogs answer the message box with 1 and record each question asked, so the
    // error can be checked without a real modal box.
    test::ScriptedOperatorDialogs dialogs;
    dialogs.AnswerMessageBox(1);
    FormExportCAD form;
    form.Prepare(QDir::tempPath());
    // A volume that cannot be opened gives exactly one message box, titled with the form's name.
    // The drive box and the folder then fall back to the root "/".
    form.ChangeDrive("/no/such/volume");
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].title, "Error at: FormExportCAD");
    EXPECT_EQ(Child<QComboBox>(&form, "drvDrive")->currentText(), "/");
    EXPECT_EQ(form.Folder(), "/");
}

TEST_F(FormExportCADTest, LayoutStacksTheControls)
{
    FormExportCAD form;
    test::TempDir dir;
    form.Prepare(QString::fromStdString(dir.Path()));
    Child<QLineEdit>(&form, "txtFileName")->setText("bracket");
    const QRect drive = Child<QComboBox>(&form, "drvDrive")->geometry();
    const QRect folder = Child<QTreeWidget>(&form, "dirFolder")->geometry();
    const QRect name = Child<QLineEdit>(&form, "txtFileName")->geometry();
    // The format frame is found as the parent widget of the first format radio button.
    const QRect frame = Child<QRadioButton>(&form, QStringLiteral("optFormat%1").arg(1))
                            ->parentWidget()
                            ->geometry();
    // The controls must stack top to bottom: drive box, folder tree, file name, then format frame.
    // Cancel's bottom lines up with the frame, Cancel sits right of OK, and the form is wide and
    // tall enough to hold them all. SaveShot keeps an image of the result.
    EXPECT_GT(folder.top(), drive.bottom());
    EXPECT_GT(name.top(), folder.bottom());
    EXPECT_GT(frame.top(), name.bottom());
    // The buttons end with the frame's row, Cancel right of OK.
    EXPECT_EQ(Child<QPushButton>(&form, "cmdCancel")->geometry().bottom(), frame.bottom());
    EXPECT_GT(Child<QPushButton>(&form, "cmdCancel")->x(),
              Child<QPushButton>(&form, "cmdOK")->geometry().right());
    EXPECT_LE(Child<QPushButton>(&form, "cmdCancel")->geometry().right(), form.width());
    EXPECT_GT(form.height(), frame.bottom());
    korvel::test::SaveShot(&form, QStringLiteral("export-cad"));
}

TEST_F(FormExportCADTest, NothingIsCutOffInEitherLanguage)
{
    test::TempDir dir;
    // Each language gets a fresh form that is shown, and events are processed so the layout
    // settles before ExpectNothingCutOff inspects it.
    for (const int32_t language : {1033, 1031}) {
        SetResLanguage(language);
        FormExportCAD form;
        form.Prepare(QString::fromStdString(dir.Path()));
        form.show();
        QCoreApplication::processEvents();
        korvel::test::ExpectNothingCutOff(&form, "export dialog " + std::to_string(language));
        korvel::test::SaveShot(&form, QStringLiteral("export-cad-%1").arg(language));
    }
    // The language is reset so later code in this test binary sees the fixture's language again.
    SetResLanguage(1033);
}
