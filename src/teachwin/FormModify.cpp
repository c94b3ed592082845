/*
 * A modal dialog for editing one program line. Load builds a ModifyLine from the text and shows
 * the line and its arguments, or a read-only notice when there are none to edit. When the line
 * names a support procedure in the part program's library, the dialog takes that procedure out,
 * lists its lines and compiles the list back in through a scratch file. m_procedure keeps the
 * original procedure object, which links ReadModSupportSub, AddModSupportSub and
 * RestoreSupportSub. ShowModify runs Load, then exec, then Finish, and Finish puts the original
 * back on cancel or recompiles the list on OK in the advanced view.
 */
#include "teachwin/FormModify.h"

#include "teachwin/EditorDialogs.h"

#include "automation/NumberedError.h"
#include "dialogs/DialogScreen.h"
#include "dialogs/WrappedText.h"
#include "language/VBDebug.h"
#include "language/VBPartProgram.h"
#include "services/CommonTexts.h"
#include "services/ErrorReport.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/ScreenRes.h"
#include "services/Settings.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace korvel {

namespace {

// Looks up the resource string and converts it for Qt widgets.
QString Text(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

// Gives an empty string when the settings key is absent, without opening it.
std::string SettingText(const char *name)
{
    RegEntry settings;
    if (!settings.TestKey("Korvel\\Settings"))
        return {};
    settings.OpenKey("Korvel\\Settings");
    return settings.GetString(name);
}

// Writes the text to a new file of its own in the install folder's "Temp", or in the user's
// temporary folder when no install folder is set (never a fixed name in a shared folder).
std::filesystem::path WriteScratchFile(const std::string &text)
{
    const std::string install = SettingText("InstallDirectory");
    std::filesystem::path folder = std::filesystem::path(TempFolder());
    // Only an absolute install path is used, and if "Temp" cannot be created the temporary folder
    // is kept without any error.
    if (!install.empty() && install[0] == '/') {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(install) / "Temp", error);
        if (!error)
            folder = std::filesystem::path(install) / "Temp";
    }
    // mkstemp creates the file exclusively and overwrites the trailing XXXXXX in this buffer, so
    // pattern then holds the real file name.
    std::string pattern = (folder / "korvel-modify-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw NumberedError(kGeneralError, "FormModify.AddModSupportSub",
                            "No scratch file can be made in " + folder.string() + ": "
                                + std::strerror(errno));
    size_t written = 0;
    // Partial writes continue from where they stopped and EINTR retries; a zero return or any
    // other error ends the loop, which the size check below catches.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
    // A short write deletes the file before throwing, so no partial scratch file remains.
    if (written != text.size()) {
        ::unlink(pattern.c_str());
        throw NumberedError(kGeneralError, "FormModify.AddModSupportSub",
                            "The scratch file " + pattern + " cannot be written.");
    }
    // The caller owns the file and removes it after use.
    return pattern;
}

// Read on every mouse release in the edit box, so a changed setting takes effect at once; false
// when the key is absent.
bool TouchScreen()
{
    RegEntry settings;
    if (!settings.TestKey("Korvel\\Settings"))
        return false;
    settings.OpenKey("Korvel\\Settings");
    return settings.GetBoolean("Touchscreen");
}

} // namespace

// The window flags give a title bar only, with no close or system buttons, so the dialog can only
// close through OK or Cancel.
FormModify::FormModify(VBDebug *debug, std::function<void()> partChanged, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_debug(debug)
    , m_partChanged(std::move(partChanged))
    , m_label(new QLabel(this))
    , m_edit(new QTextEdit(this))
    , m_ok(new QPushButton(Text(40004), this))
    , m_cancel(new QPushButton(Text(40005), this))
    , m_advanced(new QPushButton(Text(40089), this))
    , m_comment(new QPushButton(Text(44399), this))
    , m_editLine(new QPushButton(Text(44192), this))
    , m_insertLine(new QPushButton(Text(40130), this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("FormModify"));
    setModal(true);
    setWindowTitle(Text(44321));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFrameShape(QFrame::StyledPanel);
    m_edit->setAcceptRichText(false);
    m_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    // Mouse events reach the QTextEdit's viewport, not the widget itself, so the filter is
    // installed there.
    m_edit->viewport()->installEventFilter(this);
    // Only OK is default, so Enter always means OK even when another button has focus.
    m_ok->setDefault(true);
    for (QPushButton *button : {m_cancel, m_advanced, m_comment, m_editLine, m_insertLine})
        button->setAutoDefault(false);
    // Enabled only by ReadModSupportSub when it finds a procedure to edit.
    m_advanced->setEnabled(false);
    m_editLine->hide();
    m_insertLine->hide();
    m_list->hide();
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_comment, &QPushButton::clicked, this, [this] { ToggleComment(); });
    connect(m_advanced, &QPushButton::clicked, this, [this] { ToggleAdvanced(); });
    connect(m_editLine, &QPushButton::clicked, this, [this] { EditListLine(); });
    connect(m_insertLine, &QPushButton::clicked, this, [this] { InsertListLine(); });
}

FormModify::~FormModify() = default;

// Puts the message into the edit box as blue text on a button-coloured background, makes it
// read-only and disables OK. m_notice then keeps Finish from treating that text as arguments and
// keeps the touch keyboard from opening.
void FormModify::ShowNotice(int32_t id)
{
    m_notice = true;
    m_edit->setPlainText(Text(id));
    m_edit->setReadOnly(true);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Text, QColor(0, 0, 0xc0));
    m_edit->setPalette(palette);
    m_ok->setEnabled(false);
}

void FormModify::Load(const std::string &sCommand)
{
    // Returned unchanged when the dialog is cancelled.
    m_input = sCommand;
    m_line.emplace(sCommand);
    m_label->setText(QString::fromStdString(sCommand));
    m_comment->setText(Text(m_line->Commented() ? 44400 : 44399));
    // Cleared before the branches because ShowNotice sets it.
    m_notice = false;
    // Structural lines get a notice, cannot be commented and are not looked up as support
    // procedures.
    if (m_line->Structural()) {
        ShowNotice(44322);
        m_comment->setEnabled(false);
    } else if (!m_line->HasArguments()) {
        ShowNotice(44323);
    } else {
        m_edit->setPlainText(QString::fromStdString(m_line->Arguments()));
    }
    if (!m_line->Structural() && !ReadModSupportSub(sCommand))
        m_list->clear();
    Layout();
}

void FormModify::Layout()
{
    const EditorDialogMetrics sizes = LayOutEditorDialog(
        this, {m_ok, m_cancel, m_advanced, m_comment, m_editLine, m_insertLine});
    const QFont &labelFont = sizes.labelFont;
    const QFontMetrics metrics(labelFont);
    const DialogScreenSize &screen = sizes.screen;
    const int margin = sizes.margin;
    const int gap = sizes.gap;
    const int buttonHeight = sizes.buttonHeight;
    const int buttonWidth = sizes.buttonWidth;
    // Two thirds of the screen, but never narrower than four buttons with their gaps and margins.
    // For example, a 1200 px screen with 100 px buttons, 8 px gaps and 10 px margins gives
    // max(800, 460) = 800, so textWidth is 780.
    const int width = std::max(screen.widthPixels * 2 / 3, 4 * buttonWidth + 5 * gap + 2 * margin);
    const int textWidth = width - 2 * margin;
    m_label->setFont(labelFont);
    m_edit->setFont(labelFont);
    // The wrap width leaves room for the frame, and half a line is added as padding.
    const int labelHeight
        = WrappedTextHeight(labelFont, m_label->text(), textWidth - 8) + metrics.height() / 2;
    m_label->setGeometry(margin, margin, textWidth, labelHeight);
    // At least one button high, otherwise the wrapped arguments plus one extra line.
    const int editHeight = std::max(
        buttonHeight,
        WrappedTextHeight(labelFont, m_edit->toPlainText(), textWidth - 12) + metrics.height());
    int top = margin + labelHeight + gap;
    m_edit->setGeometry(margin, top, textWidth, editHeight);
    top += editHeight + 2 * gap;
    // Comment and Advanced on the left, OK and Cancel on the right.
    m_comment->setGeometry(margin, top, buttonWidth, buttonHeight);
    m_advanced->setGeometry(margin + buttonWidth + gap, top, buttonWidth, buttonHeight);
    m_cancel->setGeometry(width - margin - buttonWidth, top, buttonWidth, buttonHeight);
    m_ok->setGeometry(width - margin - 2 * buttonWidth - gap, top, buttonWidth, buttonHeight);
    // The height of the simple view, which the advanced view's height and list position are built
    // on.
    m_simpleHeight = top + buttonHeight + margin;
    // Within a third of the screen's height when the line allows it; shrunk to the buttons.
    int height = m_simpleHeight;
    if (m_advancedView) {
        // Double the simple height, but at least four more button rows. For example, with a simple
        // height of 200, a 30 px button, 10 px margin and 8 px gap: height 400, list top 198,
        // Edit/Insert row at 360, list height 154.
        height = std::max(2 * m_simpleHeight, m_simpleHeight + 4 * buttonHeight);
        const int listTop = m_simpleHeight - margin + gap;
        m_editLine->setGeometry(margin, height - margin - buttonHeight, buttonWidth, buttonHeight);
        m_insertLine->setGeometry(margin + buttonWidth + gap, height - margin - buttonHeight,
                                  buttonWidth, buttonHeight);
        m_list->setFont(labelFont);
        m_list->setSpacing(metrics.height() / 3);
        m_list->setGeometry(margin, listTop, textWidth,
                            height - margin - buttonHeight - gap - listTop);
    }
    // The dialog has a fixed size, recomputed on every Load and toggle.
    setFixedSize(width, height);
    CenterOnDialogScreen(this);
}

std::string FormModify::ShowModify(const std::string &sCommand)
{
    Load(sCommand);
    const int result = exec();
    return Finish(result == QDialog::Accepted);
}

std::string FormModify::Finish(bool ok)
{
    // The original procedure goes back into the library before the original text is returned.
    if (!ok)
        RestoreSupportSub();
    // m_line is empty only when Load has not run.
    if (!ok || !m_line)
        return m_input;
    // The advanced view ignores the edit box; the line returned reflects only comment toggles. The
    // copy compiled during Load is removed by name, so the current list can be compiled in its
    // place.
    if (m_advancedView) {
        if (m_procedure && m_debug && m_debug->PartProgram()) {
            VBLibrary &library = m_debug->PartProgram()->Library();
            if (library.GetSub(m_procedure->Name()))
                library.Remove(m_procedure->Name());
            AddModSupportSub();
        }
        return m_line->Line();
    }
    // During a notice the edit box holds the message, not arguments.
    if (m_notice)
        return m_line->Line();
    return m_line->Result(m_edit->toPlainText().toStdString());
}

void FormModify::ToggleComment()
{
    // Structural lines cannot be commented. OK is re-enabled because a notice may have disabled
    // it.
    if (!m_line || m_line->Structural())
        return;
    m_line->ToggleComment();
    m_label->setText(QString::fromStdString(m_line->Line()));
    m_comment->setText(Text(m_line->Commented() ? 44400 : 44399));
    m_ok->setEnabled(true);
}

void FormModify::ToggleAdvanced()
{
    m_advancedView = !m_advancedView;
    m_list->setVisible(m_advancedView);
    m_editLine->setVisible(m_advancedView);
    m_insertLine->setVisible(m_advancedView);
    // Comment is hidden while the procedure's lines are shown, and the layout grows or shrinks to
    // match.
    m_comment->setVisible(!m_advancedView);
    Layout();
}

void FormModify::EditListLine()
{
    QListWidgetItem *item = m_list->currentItem();
    // Nothing happens unless the current item is also selected.
    if (!item || !item->isSelected())
        return;
    const std::string old = TrimLine(item->text().toStdString());
    const std::string answer = Dialogs().InputBox(old, 0, GetResString(44366));
    // Texts are compared trimmed, so a change in spacing alone is treated as no change.
    if (TrimLine(answer) == old)
        return;
    // The four-space prefix indents the edited line within the procedure.
    item->setText(QString::fromStdString("    " + answer));
    m_ok->setEnabled(true);
    if (m_partChanged)
        m_partChanged();
}

void FormModify::InsertListLine()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = m_list->row(item);
    // Nothing can be inserted above row 0. The new line goes above the selected row.
    if (row < 1)
        return;
    const std::string offered = "AddCommand \"\"";
    const std::string answer = Dialogs().InputBox(offered, 0, GetResString(44366));
    // Returning the offered text unchanged counts as cancelling the insert.
    if (answer == offered)
        return;
    m_list->insertItem(row, QString::fromStdString("    " + answer));
    m_ok->setEnabled(true);
    if (m_partChanged)
        m_partChanged();
}

bool FormModify::ReadModSupportSub(const std::string &sInputCommand)
{
    m_list->clear();
    m_procedure.reset();
    if (!m_debug || !m_debug->PartProgram())
        return false;
    VBLibrary &library = m_debug->PartProgram()->Library();
    // The trimmed command is the procedure name; an empty name skips the lookup.
    const std::string name = TrimLine(sInputCommand);
    VBProcedureRef procedure = name.empty() ? nullptr : library.GetSub(name);
    // The program's main procedure is never edited here. AddModSupportSub still runs with the
    // emptied list, which compiles nothing.
    if (!procedure || procedure == m_debug->Main()) {
        AddModSupportSub();
        return false;
    }
    for (const std::string &line : procedure->Lines())
        m_list->addItem(QString::fromStdString(line));
    m_procedure = procedure;
    // The original is taken out and the list compiled straight back, so the library holds a new
    // procedure under that name while m_procedure keeps the original object.
    library.Remove(procedure->Name());
    AddModSupportSub();
    m_advanced->setEnabled(true);
    return true;
}

void FormModify::RestoreSupportSub()
{
    // A cancelled dialog leaves the program as it found it, with the very procedure it had: a
    // copy put in its place would read as an edit (and end what Redo could still do).
    if (!m_procedure || !m_debug || !m_debug->PartProgram())
        return;
    VBLibrary &library = m_debug->PartProgram()->Library();
    // The library still holds the original object, so there is nothing to undo. Otherwise the
    // recompiled copy is removed and the original added back.
    if (library.GetSub(m_procedure->Name()) == m_procedure)
        return;
    if (library.GetSub(m_procedure->Name()))
        library.Remove(m_procedure->Name());
    library.Add(m_procedure);
}

void FormModify::AddModSupportSub()
{
    if (!m_debug || !m_debug->PartProgram())
        return;
    VBPartProgram &program = *m_debug->PartProgram();
    try {
        std::string text;
        // Each list row becomes one CRLF-terminated line of the scratch file.
        for (int i = 0; i < m_list->count(); ++i)
            text += m_list->item(i)->text().toStdString() + "\r\n";
        const std::filesystem::path file = WriteScratchFile(text);
        std::string error;
        // An empty list counts as added without compiling, although the empty scratch file is
        // still written and removed.
        const bool added = m_list->count() == 0 || program.AddCode(file.string(), error);
        // The original is put back only if the name is still free in the library.
        if (!added && m_procedure && !program.Library().GetSub(m_procedure->Name()))
            program.Library().Add(m_procedure);
        std::error_code removeError;
        // The scratch file is removed whether or not compiling succeeded, before any message is
        // shown.
        std::filesystem::remove(file, removeError);
        if (!added)
            Dialogs().MessageBox(error, kOkOnly | kInformation, GetResString(kTextNoticeTitle));
    } catch (const NumberedError &error) {
        // If writing the scratch file throws, the original procedure is restored the same way as
        // after a failed compile.
        if (m_procedure && !program.Library().GetSub(m_procedure->Name()))
            program.Library().Add(m_procedure);
        ShowErrorReport(error);
    } catch (const std::exception &error) {
        if (m_procedure && !program.Library().GetSub(m_procedure->Name()))
            program.Library().Add(m_procedure);
        ShowErrorReport(NumberedError(kGeneralError, "FormModify.AddModSupportSub", error.what()));
    }
}

void FormModify::OpenKeyboard()
{
    const std::string text = m_edit->toPlainText().toStdString();
    const int caret = m_edit->textCursor().position();
    // The keyboard receives the current text and caret position, and its result replaces the whole
    // text.
    const std::string result = Dialogs().Keyboard("", text, caret, ConfiguredLanguage());
    m_edit->setPlainText(QString::fromStdString(result));
}

bool FormModify::eventFilter(QObject *watched, QEvent *event)
{
    // Only a release in the edit area, outside a notice and on a touch screen, opens the keyboard;
    // returning true consumes the event.
    if (watched == m_edit->viewport() && event->type() == QEvent::MouseButtonRelease && !m_notice
        && TouchScreen()) {
        OpenKeyboard();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace korvel
