/*
 * Tests for FormSelectPart, the part-program chooser, and for FormSelectDrive. FormSelectPart has
 * a folder tree (tvMain), a list of the programs in the chosen folder (lvParts), a name box and
 * buttons. Each test builds folders and programs under the test repository and queues answers on
 * the scripted operator dialogs (dialogs). It then registers a WhenPartSelection or
 * test::WhenModal callback and calls SelectPart, which blocks until the form closes and returns
 * the chosen name, or an empty string. The callback taps controls as a user would. ActWhenIdle
 * defers a step until the form has finished its pending work. Afterwards the test checks the
 * result, Folder() and the prompts recorded in dialogs.Questions().
 */
#include "RepositoryDialogTest.h"
#include "dialogs/QtOperatorDialogs.h"
#include "repository/FormSelectDrive.h"
#include "repository/RepositoryDialogs.h"
#include "services/StringRes.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>

namespace korvel {
namespace {

using Kind = test::ScriptedOperatorDialogs::Kind;
using test::ActWhenIdle;
using test::Tap;
using test::WhenPartSelection;

class FormSelectPartTest : public RepositoryDialogTest
{
protected:
    // Exactly one item must carry the text, so the test does not tap an ambiguous entry. The click
    // goes to the viewport, which receives an item view's mouse events, at the centre of the
    // item's rectangle.
    static void TapItem(QListWidget *list, const QString &text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        const QRect rect = list->visualItemRect(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    static void TapNode(QTreeWidget *tree, QTreeWidgetItem *node)
    {
        ASSERT_NE(node, nullptr);
        // The node is scrolled into view first. Otherwise its rectangle could lie outside the
        // viewport and the click would miss it.
        tree->scrollToItem(node);
        const QRect rect = tree->visualItemRect(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // Returns the list's texts in row order, so tests also check the sorting.
    static QStringList Items(QListWidget *list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }
};

TEST_F(FormSelectPartTest, ChoosingAProgramFromTheListReturnsItsNameAndFolder)
{
    // Housing lives in a subfolder. The list for the repository root shows only Cover and Flange,
    // sorted by name even though Flange was made first.
    test::MakeProgram(dir, "Programs", "Flange", {"Flange.vbp"});
    test::MakeProgram(dir, "Programs", "Cover");
    test::MakeProgram(dir, "Programs/Customer A", "Housing");
    QStringList listed;
    WhenPartSelection([&](FormSelectPart *form) {
        listed = Items(form->lvParts());
        EXPECT_FALSE(form->cmdOK()->isEnabled());
        EXPECT_FALSE(form->txtName()->isEnabled()) << "with MustExist the name cannot be typed";
        EXPECT_TRUE(form->cmdNewFolder()->isHidden());
        TapItem(form->lvParts(), "Flange");
        EXPECT_EQ(form->txtName()->text(), "Flange");
        EXPECT_TRUE(form->cmdOK()->isEnabled());
        Tap(form->cmdOK());
    });
    FormSelectPart form;
    form.SetMustExist(true);
    EXPECT_EQ(form.SelectPart(), "Flange");
    EXPECT_EQ(form.Folder(), repository);
    EXPECT_EQ(listed, (QStringList {"Cover", "Flange"}));
    EXPECT_TRUE(dialogs.Questions().empty());
}

TEST_F(FormSelectPartTest, CancelReturnsNothing)
{
    test::MakeProgram(dir, "Programs", "Flange");
    // Cancel and the Escape key must both give an empty result, even with a folder selected and a
    // name typed.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cancel");
        WhenPartSelection([escape](FormSelectPart *form) {
            TapNode(form->tvMain(), form->tvMain()->topLevelItem(0));
            form->txtName()->setText("Flange");
            if (escape)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                Tap(form->cmdCancel());
        });
        FormSelectPart form;
        EXPECT_EQ(form.SelectPart(), "");
    }
}

TEST_F(FormSelectPartTest, AProgramSelectedWithoutATapFillsTheNameAndEnablesOk)
{
    test::MakeProgram(dir, "Programs", "Flange");
    test::MakeProgram(dir, "Programs", "Cover");
    std::string named;
    WhenPartSelection([&](FormSelectPart *form) {
        // Names an assistive tool reads.
        EXPECT_FALSE(form->txtName()->accessibleName().isEmpty());
        EXPECT_FALSE(form->lvParts()->accessibleName().isEmpty());
        EXPECT_FALSE(form->tvMain()->accessibleName().isEmpty());
        ASSERT_EQ(form->lvParts()->count(), 2);
        // Selected as an assistive tool selects it: through the list's selection, no mouse.
        form->lvParts()->item(1)->setSelected(true);
        named = form->txtName()->text().toStdString();
        EXPECT_TRUE(form->cmdOK()->isEnabled());
        Tap(form->cmdCancel());
    });
    FormSelectPart form;
    form.SetMustExist(true);
    EXPECT_EQ(form.SelectPart(), "");
    EXPECT_EQ(named, "Flange");
}

TEST_F(FormSelectPartTest, TheRequestCarriesTheTitleAndTheHelpContext)
{
    test::MakeProgram(dir, "Programs", "Flange");
    RepositoryDialogs repository;
    struct Row
    {
        std::string title;
        int32_t helpId;
        QString shownTitle;
        int32_t shownHelpId;
    };
    // An empty title and help id 0 fall back to resource 40102 and help context 30033. Given
    // values are passed through unchanged.
    const Row rows[] = {
        {"", 0, QString::fromStdString(GetResString(40102)), 30033},
        {"Save the part program as", 30061, QStringLiteral("Save the part program as"), 30061},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        QString title;
        // Starts at -1, so a callback that never ran cannot pass for help context 0.
        int32_t helpId = -1;
        WhenPartSelection([&](FormSelectPart *form) {
            title = form->windowTitle();
            helpId = form->HelpId();
            Tap(form->cmdCancel());
        });
        PartSelectionOptions options;
        options.title = row.title;
        options.helpId = row.helpId;
        EXPECT_FALSE(repository.SelectPart(options).chosen);
        EXPECT_EQ(title, row.shownTitle);
        EXPECT_EQ(helpId, row.shownHelpId);
    }
}

TEST_F(FormSelectPartTest, MustExistRefusesANameWithoutInformationFile)
{
    test::MakeProgram(dir, "Programs", "Flange");
    // A program whose folder is named differently from the program: nothing at Folder/Name.
    dir.Write("Programs/folder-of-gear/partinfo.ini", "[Part]\r\nName=Gear\r\n");
    dialogs.AnswerMessageBox(kResultOk);
    bool stayedOpen = false;
    WhenPartSelection([&](FormSelectPart *form) {
        TapItem(form->lvParts(), "Gear");
        Tap(form->cmdOK());
        stayedOpen = form->isVisible();
        TapItem(form->lvParts(), "Flange");
        Tap(form->cmdOK());
    });
    FormSelectPart form;
    form.SetMustExist(true);
    EXPECT_EQ(form.SelectPart(), "Flange");
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(40119));
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(40096));
    EXPECT_EQ(dialogs.Questions()[0].style, kOkOnly | kInformation);
}

TEST_F(FormSelectPartTest, InvalidNamesKeepOkDisabledAndASingleBadCharacterIsCleared)
{
    WhenPartSelection([&](FormSelectPart *form) {
        QLineEdit *name = form->txtName();
        // The validator set below refuses any name with an x. A lone refused character is removed
        // from the box. A longer invalid name is left as typed, but OK stays disabled. "../Escape"
        // passes the validator and is still refused, because a name must not be a path.
        QTest::keyClicks(name, "x");
        EXPECT_EQ(name->text(), "") << "the store refuses x";
        QTest::keyClicks(name, "Good");
        EXPECT_EQ(name->text(), "Good");
        EXPECT_TRUE(form->cmdOK()->isEnabled());
        name->setText("Bad x");
        EXPECT_FALSE(form->cmdOK()->isEnabled());
        EXPECT_EQ(name->text(), "Bad x") << "only a single character is cleared";
        name->setText("../Escape");
        EXPECT_FALSE(form->cmdOK()->isEnabled()) << "never a path";
        name->setText("New Part");
        Tap(form->cmdOK());
    });
    FormSelectPart form;
    form.SetValidateName(true);
    form.SetNameValidator(
        [](const std::string &name) { return name.find('x') == std::string::npos; });
    EXPECT_EQ(form.SelectPart(), "New Part");
    EXPECT_EQ(form.Folder(), repository);
}

TEST_F(FormSelectPartTest, NewFolderIsMadeInsideTheSelectedFolderOnly)
{
    test::MakeFolder(repository + "/Customer A");
    test::MakeFolder(dir.File("Elsewhere"));
    // The Outside link is not touched in this test; only Customer A is used.
    ASSERT_EQ(symlink(dir.File("Elsewhere").c_str(), (repository + "/Outside").c_str()), 0);
    // The queued answers are used in order. The first 2025 is created inside Customer A. The
    // second 2025 already exists, and the OK answers the message about it. ../Escaped is no folder
    // name, and the OK answers its message. The empty answer stands for a cancelled keyboard and
    // makes nothing.
    dialogs.AnswerText("2025"); // the new folder
    dialogs.AnswerText("2025"); // again: exists
    dialogs.AnswerMessageBox(kResultOk);
    dialogs.AnswerText("../Escaped"); // not a folder name
    dialogs.AnswerMessageBox(kResultOk);
    dialogs.AnswerText(""); // cancelled keyboard: nothing
    WhenPartSelection([&](FormSelectPart *form) {
        QTreeWidget *tree = form->tvMain();
        TapNode(tree, form->NodeOf(repository + "/Customer A"));
        // Each nested ActWhenIdle waits until the form has handled the previous tap, for example
        // filling the tree after a node is chosen, before the next step runs.
        ActWhenIdle(form, [&](FormSelectPart *form) {
            EXPECT_TRUE(form->cmdNewFolder()->isEnabled());
            Tap(form->cmdNewFolder());
            ActWhenIdle(form, [&](FormSelectPart *form) {
                EXPECT_EQ(form->Folder(), repository + "/Customer A/2025");
                EXPECT_EQ(form->tvMain()->currentItem(), form->NodeOf(form->Folder()));
                TapNode(form->tvMain(), form->NodeOf(repository + "/Customer A"));
                ActWhenIdle(form, [&](FormSelectPart *form) {
                    Tap(form->cmdNewFolder()); // exists
                    Tap(form->cmdNewFolder()); // ../Escaped
                    Tap(form->cmdNewFolder()); // cancelled
                    Tap(form->cmdCancel());
                });
            });
        });
    });
    FormSelectPart form;
    form.SetValidateName(false);
    form.SelectPart();
    EXPECT_TRUE(std::filesystem::is_directory(repository + "/Customer A/2025"));
    EXPECT_FALSE(std::filesystem::exists(repository + "/Escaped"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Escaped")));
    // Six prompts were recorded: keyboard, keyboard, the exists message (index 2), keyboard, the
    // invalid-name message (index 4), and keyboard. No queued answer may be left unused.
    ASSERT_EQ(dialogs.Questions().size(), 6u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(40104));
    EXPECT_EQ(dialogs.Questions()[2].text,
              GetResStringFormat(40105, repository + "/Customer A/2025"));
    EXPECT_EQ(dialogs.Questions()[4].text, GetResStringFormat(40608, "../Escaped"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0u);
}

TEST_F(FormSelectPartTest, NoNewFolderThroughALinkOutOfTheRepository)
{
    test::MakeFolder(dir.File("Elsewhere"));
    ASSERT_EQ(symlink(dir.File("Elsewhere").c_str(), (repository + "/Outside").c_str()), 0);
    dialogs.AnswerMessageBox(kResultOk); // the outside folder is not opened
    WhenPartSelection([&](FormSelectPart *form) {
        QTreeWidgetItem *outside = form->NodeOf(repository + "/Outside");
        ASSERT_NE(outside, nullptr);
        // The link to a folder outside the repository gets both marks, and its label carries the
        // text of resource 40605.
        EXPECT_EQ(FormSelectPart::MarksOf(outside), kFolderLink | kFolderOutside);
        EXPECT_TRUE(outside->text(0).contains(QString::fromStdString(GetResString(40605))));
        // The node is reached both by setting it current and by a tap. With SetRepositoryOnly
        // neither route opens it: the form shows message 40607 once and keeps the repository as
        // its folder.
        form->tvMain()->setCurrentItem(outside);
        TapNode(form->tvMain(), outside);
        EXPECT_EQ(form->Folder(), repository) << "the outside folder is not shown";
        Tap(form->cmdCancel());
    });
    FormSelectPart form;
    form.SetRepositoryOnly(true);
    form.SelectPart();
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResStringFormat(40607, repository + "/Outside"));
}

TEST_F(FormSelectPartTest, HostileFolderNamesAreShownReadably)
{
    // The names cover blanks, non-ASCII letters, 255 bytes (the usual limit for one name on Linux
    // file systems), a byte that is not valid UTF-8, and a hidden folder.
    const std::string names[]
        = {"with blanks", "Gehäuse Ø40", std::string(255, 'L'), "bad\xff name", ".hidden"};
    for (const std::string &name : names)
        test::MakeFolder(repository + "/" + name);
    test::MakeFolder(repository + "/loop");
    ASSERT_EQ(symlink("..", (repository + "/loop/up").c_str()), 0);
    WhenPartSelection([&](FormSelectPart *form) {
        EXPECT_EQ(form->NodeOf(repository + "/Gehäuse Ø40")->text(0), "Gehäuse Ø40");
        // The invalid byte is displayed as the Unicode replacement character, while Folder() below
        // still returns the original bytes.
        EXPECT_EQ(form->NodeOf(repository + "/bad\xff name")->text(0),
                  QString::fromUtf8("bad\xef\xbf\xbd name"));
        EXPECT_EQ(form->NodeOf(repository + "/" + std::string(255, 'L'))->text(0).size(), 255);
        // Hidden folders get no node. The up link back to the parent gets a node, and building the
        // tree still finishes.
        EXPECT_EQ(form->NodeOf(repository + "/.hidden"), nullptr);
        EXPECT_NE(form->NodeOf(repository + "/loop/up"), nullptr);
        // A folder of an invalid name can be chosen; its path keeps the bytes.
        TapNode(form->tvMain(), form->NodeOf(repository + "/bad\xff name"));
        ActWhenIdle(form, [](FormSelectPart *form) {
            form->txtName()->setText("Part");
            Tap(form->cmdOK());
        });
    });
    FormSelectPart form;
    form.SetValidateName(false);
    EXPECT_EQ(form.SelectPart(), "Part");
    EXPECT_EQ(form.Folder(), repository + "/bad\xff name");
    // After the dialog closes, the tree's top node is labelled with resource 40097 again.
    EXPECT_EQ(form.tvMain()->topLevelItem(0)->text(0), QString::fromStdString(GetResString(40097)));
}

TEST_F(FormSelectPartTest, CancelDuringALongScanStopsItAndReturnsNothing)
{
    // 20 × 20 × 25 folders: long enough that the window pumps many times. In memory where the
    // machine has a memory file system: removing ten thousand folders from a disk takes long.
    std::string big = "/dev/shm/korvel-scan-XXXXXX";
    // mkdtemp replaces the X's in place and returns null on failure. In that case, or without
    // /dev/shm, the test directory is used instead.
    if (!std::filesystem::is_directory("/dev/shm") || !mkdtemp(big.data()))
        big = dir.File("Big");
    // The destructor removes the folders even when an ASSERT ends the test early.
    struct Remove
    {
        std::string path;
        ~Remove() { std::filesystem::remove_all(path); }
    } remove {big};
    test::MakeFolder(big);
    {
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        settings.SetString("RepositoryRoot", big);
    }
    size_t total = 0;
    for (int a = 0; a < 20; ++a) {
        const std::string first = big + "/Customer " + std::to_string(a);
        test::MakeFolder(first);
        for (int b = 0; b < 20; ++b) {
            const std::string second = first + "/Order " + std::to_string(b);
            test::MakeFolder(second);
            for (int c = 0; c < 25; ++c)
                test::MakeFolder(second + "/Lot " + std::to_string(c));
            // Each order adds itself plus its 25 lots, and each customer adds 1. That is 20 × (20
            // × 26 + 1) = 10,420 folders.
            total += 26;
        }
        ++total;
    }
    bool scanningWhenTapped = false;
    QString shownCount;
    std::chrono::steady_clock::time_point tapped;
    test::WhenModal([&](QWidget *dialog) {
        // qobject_cast is used because the callback runs as soon as the dialog is modal, while the
        // scan is still going.
        auto *form = qobject_cast<FormSelectPart *>(dialog);
        scanningWhenTapped = form->Scanning();
        shownCount = form->lblScanned()->text();
        tapped = std::chrono::steady_clock::now();
        Tap(form->cmdCancel());
        // Cancel disables itself at once while the scan stops.
        EXPECT_FALSE(form->cmdCancel()->isEnabled());
    });
    FormSelectPart form;
    EXPECT_EQ(form.SelectPart(), "");
    const auto stopMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - tapped)
                            .count();
    // The time from Cancel to close is stored in the test's report output.
    RecordProperty("CancelToCloseMs", static_cast<int>(stopMs));
    ASSERT_TRUE(scanningWhenTapped) << "the scan ended before the dialog could be tapped";
    // Fewer folders were scanned than exist, so the scan stopped early. The scan label had started
    // with resource 40602 when the tap came.
    EXPECT_LT(form.FoldersScanned(), total);
    EXPECT_LT(static_cast<size_t>(form.tvMain()->topLevelItem(0)->childCount()), 21u);
    EXPECT_TRUE(
        shownCount.startsWith(QString::fromStdString(GetResStringFormat(40602, "")).trimmed()));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormSelectPartTest, SelectDriveSwitchesTheTreeAndBack)
{
    test::MakeFolder(dir.File("Stick"));
    test::MakeProgram(dir, "Stick", "FromStick");
    test::MakeProgram(dir, "Programs", "Flange");
    const std::string stick = dir.File("Stick");
    QStringList onStick, backHome;
    WhenPartSelection([&](FormSelectPart *form) {
        test::WhenModal([&](QWidget *dialog) {
            auto *drive = static_cast<FormSelectDrive *>(dialog);
            Tap(drive->optDrive());
            // Row 1 is the second entry of the drive source, the stick volume. The tree's top node
            // then shows the stick's path, and the list shows its program.
            drive->lstDrives()->setCurrentRow(1);
            Tap(drive->cmdOK());
        });
        Tap(form->cmdSelectDrive());
        onStick = Items(form->lvParts());
        EXPECT_EQ(form->tvMain()->topLevelItem(0)->text(0), QString::fromStdString(stick));
        test::WhenModal([](QWidget *dialog) {
            auto *drive = static_cast<FormSelectDrive *>(dialog);
            // Choosing the repository disables the drive list. OK then returns the tree and list
            // to the repository.
            Tap(drive->optRepository());
            EXPECT_FALSE(drive->lstDrives()->isEnabled());
            Tap(drive->cmdOK());
        });
        Tap(form->cmdSelectDrive());
        backHome = Items(form->lvParts());
        Tap(form->cmdCancel());
    });
    FormSelectPart form;
    form.SetDriveSource([&] {
        return std::vector<Drive> {{Drive::Kind::Repository, repository, "Programs"},
                                   {Drive::Kind::Volume, stick, "STICK"}};
    });
    form.SelectPart();
    EXPECT_EQ(onStick, QStringList {"FromStick"});
    EXPECT_EQ(backHome, QStringList {"Flange"});
    EXPECT_EQ(form.tvMain()->topLevelItem(0)->text(0), QString::fromStdString(GetResString(40097)));
}

TEST_F(FormSelectPartTest, AVolumeThatVanishedIsReportedAndTheListRefreshed)
{
    const std::string stick = dir.File("Stick");
    test::MakeFolder(stick);
    int listings = 0;
    dialogs.AnswerMessageBox(kResultOk);
    std::string result = "unset";
    test::WhenModal([&](QWidget *dialog) {
        auto *drive = static_cast<FormSelectDrive *>(dialog);
        Tap(drive->optDrive());
        drive->lstDrives()->setCurrentRow(0);
        // The volume is removed after it was chosen but before OK. OK shows message 40613, lists
        // the drives again (two listings in all), finds none, keeps the dialog open with OK
        // disabled, and Cancel returns an empty string.
        std::filesystem::remove(stick); // pulled out
        Tap(drive->cmdOK());
        EXPECT_TRUE(drive->isVisible());
        EXPECT_EQ(drive->lstDrives()->count(), 0);
        EXPECT_FALSE(drive->cmdOK()->isEnabled());
        Tap(drive->cmdCancel());
    });
    FormSelectDrive drive(repository);
    drive.SetDriveSource([&] {
        ++listings;
        return std::filesystem::exists(stick)
            ? std::vector<Drive> {{Drive::Kind::Volume, stick, "STICK"}}
            : std::vector<Drive> {};
    });
    result = drive.SelectDrive();
    EXPECT_EQ(result, "");
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResStringFormat(40613, stick));
    EXPECT_EQ(listings, 2);
}

TEST_F(FormSelectPartTest, TheNameBoxOpensTheKeyboardOnATouchScreen)
{
    SetTouchScreen(true);
    dialogs.AnswerText("Typed");
    dialogs.AnswerText("Twice");
    WhenPartSelection([](FormSelectPart *form) {
        // On a touch screen a single click opens the keyboard (prompt 40106) and puts its answer
        // into the box. A double click opens it again, so the second answer becomes the result.
        QTest::mouseClick(form->txtName(), Qt::LeftButton);
        EXPECT_EQ(form->txtName()->text(), "Typed");
        EXPECT_TRUE(form->cmdOK()->isEnabled());
        QTest::mouseDClick(form->txtName(), Qt::LeftButton);
        Tap(form->cmdOK());
    });
    FormSelectPart form;
    form.SetValidateName(false);
    EXPECT_EQ(form.SelectPart(), "Twice");
    ASSERT_GE(dialogs.Questions().size(), 2u);
    EXPECT_EQ(dialogs.Questions()[0].kind, Kind::Keyboard);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(40106));
}

TEST_F(FormSelectPartTest, ReachedThroughTheQtOperatorDialogs)
{
    test::MakeProgram(dir, "Programs", "Flange", {"Flange.vbp"});
    test::MakeProgram(dir, "Programs", "NoSource");
    QtOperatorDialogs qt;
    InstallRepositoryDialogs();
    QStringList listed;
    WhenPartSelection([&](FormSelectPart *form) {
        listed = Items(form->lvParts());
        TapItem(form->lvParts(), "Flange");
        Tap(form->cmdOK());
    });
    PartSelectionOptions options;
    options.mustExist = true;
    // sourceRequired lists only programs that have a source file, so NoSource, made without
    // Flange.vbp, is left out.
    options.sourceRequired = true;
    const PartSelection selection = qt.SelectPart(options);
    SetRepositoryDialogs(nullptr);
    EXPECT_TRUE(selection.chosen);
    EXPECT_EQ(selection.name, "Flange");
    EXPECT_EQ(selection.folder, repository);
    EXPECT_EQ(listed, QStringList {"Flange"});
}

TEST_F(FormSelectPartTest, ButtonsAndViewsFitAtEverySize)
{
    // Checks the layout for two languages and three screens of width w and height 3w/4.
    for (const int32_t language : {1033, 1031}) {
        SetResLanguage(language);
        for (const int width : {800, 1024, 1920}) {
            SCOPED_TRACE(std::to_string(language) + " " + std::to_string(width));
            SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
            FormSelectPart form;
            EXPECT_LE(form.width(), width);
            EXPECT_LE(form.height(), width * 3 / 4);
            // The tree and the list are equally wide, and Help ends at the tree's right edge.
            EXPECT_EQ(form.tvMain()->width(), form.lvParts()->width());
            EXPECT_EQ(form.cmdHelp()->geometry().right(), form.tvMain()->geometry().right());
            // Each button is at least as wide as its text, lies below the tree and starts inside
            // the form.
            for (QPushButton *button : {form.cmdOK(), form.cmdNewFolder(), form.cmdSelectDrive(),
                                        form.cmdCancel(), form.cmdHelp()}) {
                EXPECT_GE(button->width(),
                          QFontMetrics(button->font()).horizontalAdvance(button->text()));
                EXPECT_GT(button->geometry().top(), form.tvMain()->geometry().bottom());
                EXPECT_GE(button->geometry().left(), 0);
            }
            EXPECT_LT(form.cmdOK()->geometry().right(), form.cmdNewFolder()->geometry().left());
            // The vertical scroll bar must want a width of at least 34 pixels.
            EXPECT_GE(form.tvMain()->verticalScrollBar()->sizeHint().width(), 34)
                << "a scroll bar a finger can hit";
        }
    }
}

} // namespace
} // namespace korvel
