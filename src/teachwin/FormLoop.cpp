/*
 * Runs the non-modal loop wizard beside the editor. The editor reports each picked line to
 * LineSelected, which asks the LoopWizard whether the pick is refused, sets the first line or sets
 * the last line, and updates the labels and the instruction to match. Once both lines are set, the
 * count box is enabled, and every change to its text goes through CountChanged, so OK is enabled
 * only while the wizard can finish. Back undoes one wizard step and resets that step's widgets.
 * Cancel, Escape and a finished OK all post KILLFORNEXT, which reaches the controller only after
 * Initialize has stored it.
 */
#include "teachwin/FormLoop.h"

#include "teachwin/EditorDialogs.h"

#include "dialogs/DialogScreen.h"
#include "dialogs/WrappedText.h"
#include "server/FormController.h"
#include "services/OperatorDialogs.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"
#include "teachwin/EditorRules.h"
#include "teachwin/FormMain.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace korvel {

namespace {

// Looks up a resource string by id and converts it to a QString for the widgets.
QString Text(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

} // namespace

// Every child is created with this dialog as its parent, so Qt deletes them with it. The window
// flags keep a title bar but not the usual caption buttons.
FormLoop::FormLoop(FormMain *window)
    : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_window(window)
    , m_first(new QLabel(Text(44403), this))
    , m_last(new QLabel(Text(44404), this))
    , m_instruction(new QLabel(Text(44406), this))
    , m_count(new QLineEdit(QStringLiteral("0"), this))
    , m_ok(new QPushButton(Text(40004), this))
    , m_cancel(new QPushButton(Text(40005), this))
    , m_back(new QPushButton(Text(40009), this))
    , m_next(new QPushButton(QStringLiteral("Next"), this))
{
    setObjectName(QStringLiteral("FormLoop"));
    // Non-modal, so the operator can keep picking lines in the editor while the wizard stays open.
    setModal(false);
    setWindowTitle(Text(44407));
    for (QLabel *label : {m_first, m_last, m_instruction})
        label->setWordWrap(true);
    m_ok->setDefault(true);
    // At the start only the first-line step is live. OK, Back and the count box stay disabled
    // until LineSelected and CountChanged turn them on.
    m_ok->setEnabled(false);
    m_back->setEnabled(false);
    m_next->setEnabled(false);
    m_next->hide();
    m_count->setEnabled(false);
    m_count->setMaxLength(5);
    // The validator also accepts an empty text, so an empty count is possible and is handled by
    // CountChanged rather than by the validator.
    m_count->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_count));
    // The event filter drops keys other than digits and a few editing keys before they reach the
    // box, on top of the validator's check.
    m_count->installEventFilter(this);
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    // Cancel does not hide the dialog itself; it asks the controller to close the wizard, the same
    // as reject.
    connect(m_cancel, &QPushButton::clicked, this, [this] { Post("KILLFORNEXT"); });
    connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
    connect(m_count, &QLineEdit::textChanged, this, [this] { CountChanged(); });
    Layout();
}

// Makes the dialog at least two thirds of the dialog screen wide and one third high, growing to
// fit the wrapped labels and the count box stacked above the button row.
void FormLoop::Layout()
{
    const EditorDialogMetrics sizes = LayOutEditorDialog(this, {m_ok, m_cancel, m_back});
    const QFont &labelFont = sizes.labelFont;
    const QFontMetrics metrics(labelFont);
    const DialogScreenSize &screen = sizes.screen;
    const int margin = sizes.margin;
    const int gap = sizes.gap;
    const int buttonHeight = sizes.buttonHeight;
    const int buttonWidth = sizes.buttonWidth;
    // For example, a 1920-pixel screen with 100-pixel buttons and a 10-pixel margin gives
    // max(1280, 340) = 1280, so textWidth is 1260.
    const int width = std::max(screen.widthPixels * 2 / 3, 3 * buttonWidth + 4 * margin);
    const int textWidth = width - 2 * margin;
    int top = margin;
    for (QLabel *label : {m_first, m_last}) {
        label->setFont(labelFont);
        const int h
            = std::max(metrics.height(), WrappedTextHeight(labelFont, label->text(), textWidth));
        label->setGeometry(margin, top, textWidth, h);
        top += h + gap;
    }
    m_instruction->setFont(labelFont);
    QFont bold = labelFont;
    bold.setBold(true);
    m_instruction->setFont(bold);
    // Layout runs only from the constructor, so this height is measured on the first instruction.
    // The two-line floor gives the later texts set by LineSelected and Back at least two lines.
    const int instructionHeight
        = std::max(2 * metrics.height(), WrappedTextHeight(bold, m_instruction->text(), textWidth));
    m_instruction->setGeometry(margin, top, textWidth, instructionHeight);
    top += instructionHeight + gap;
    m_count->setFont(labelFont);
    m_count->setGeometry(margin, top, buttonWidth, buttonHeight);
    top += buttonHeight + 2 * gap;
    const int height = std::max(screen.heightPixels / 3, top + buttonHeight + margin);
    const int buttonTop = height - margin - buttonHeight;
    // Right-aligns Back, OK and Cancel. With width 1280, margin 10, buttonWidth 100 and gap 6,
    // left starts at 958, so the buttons sit at 958, 1064 and 1170, and the last one ends at 1270,
    // one margin from the edge.
    int left = width - margin - 3 * buttonWidth - 2 * gap;
    for (QPushButton *button : {m_back, m_ok, m_cancel}) {
        button->setGeometry(left, buttonTop, buttonWidth, buttonHeight);
        left += buttonWidth + gap;
    }
    // Next takes Back's place but stays hidden.
    m_next->setGeometry(m_back->geometry());
    setFixedSize(width, height);
    CenterOnDialogScreen(this);
}

// Stores the controller that Post needs and switches the main window to its "edit" tab, where the
// lines are picked.
void FormLoop::Initialize(MainWindow &, FormController &controller)
{
    m_controller = &controller;
    if (m_window)
        m_window->TabSet("edit");
}

void FormLoop::Show()
{
    show();
    raise();
}

// Hides the dialog without destroying it.
void FormLoop::Terminate()
{
    m_terminated = true;
    hide();
}

void FormLoop::Post(const std::string &command)
{
    if (m_controller)
        m_controller->CommandPost(command);
}

void FormLoop::LineSelected(int16_t iLineNumber, const std::string &sLineText)
{
    // The wizard receives the line as given; only the message and the labels use the trimmed text.
    const std::string trimmed = TrimLine(sLineText);
    switch (m_wizard.LineSelected(iLineNumber, sLineText)) {
    case LoopWizard::Outcome::Refused:
        // A refused pick shows a critical message quoting the line and leaves the labels as they
        // are.
        Dialogs().MessageBox(GetResStringFormat(44408, "'" + trimmed + "'"), kOkOnly | kCritical,
                             GetResString(44409));
        return;
    case LoopWizard::Outcome::FirstChosen:
        m_first->setText(Text(44403) + QString::fromStdString(trimmed));
        m_back->setEnabled(true);
        m_instruction->setText(Text(44410));
        break;
    case LoopWizard::Outcome::LastChosen:
        if (m_wizard.FirstLine() == iLineNumber && m_wizard.LastLine() != iLineNumber && m_window) {
            // The lines were picked bottom up: the first label shows the upper line.
            m_first->setText(
                Text(44403)
                + QString::fromStdString(TrimLine(m_window->EditorLineText(m_wizard.FirstLine()))));
            m_last->setText(
                Text(44404)
                + QString::fromStdString(TrimLine(m_window->EditorLineText(m_wizard.LastLine()))));
        } else {
            m_last->setText(Text(44404) + QString::fromStdString(trimmed));
        }
        m_count->setEnabled(true);
        // Focusing and selecting the "0" lets the first digit typed replace it. The direct
        // CountChanged call sets OK for the current text without waiting for an edit.
        m_count->setFocus(Qt::OtherFocusReason);
        m_count->selectAll();
        m_instruction->setText(Text(44411));
        CountChanged();
        break;
    case LoopWizard::Outcome::Ignored:
        break;
    }
}

void FormLoop::Back()
{
    // The step is read before Back changes it, because it decides which widgets to reset. From
    // step 1 the wizard returns to picking the first line; from step 2 it returns to picking the
    // last line. Both clear the last label and the count.
    const int step = m_wizard.Step();
    m_wizard.Back();
    m_last->setText(Text(44404));
    m_count->setText(QStringLiteral("0"));
    m_count->setEnabled(false);
    if (step == 1) {
        m_first->setText(Text(44403));
        m_instruction->setText(Text(44406));
        m_back->setEnabled(false);
    } else if (step == 2) {
        m_instruction->setText(Text(44410));
    }
    m_ok->setEnabled(m_wizard.CanFinish());
}

void FormLoop::CountChanged()
{
    m_wizard.SetCountText(m_count->text().toStdString());
    // An empty count disables OK and keeps the focus in the box, so the operator types a value
    // next.
    if (m_wizard.CountEmpty()) {
        m_ok->setEnabled(false);
        m_count->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_ok->setEnabled(m_wizard.CanFinish());
}

void FormLoop::Ok()
{
    if (!m_wizard.CanFinish() || !m_window)
        return;
    int16_t iPos = 0;
    // NextLoopVar returns a new variable name and sets iPos, which InsertForNext uses for the
    // declaration.
    const std::string variable = m_window->NextLoopVar(iPos);
    const LoopStatements statements = MakeLoopStatements(variable, m_wizard.Count());
    m_window->InsertForNext(static_cast<int16_t>(m_wizard.FirstLine()),
                            static_cast<int16_t>(m_wizard.LastLine()), iPos, statements.dim,
                            statements.forLine, statements.next);
    // After the lines are wrapped, the wizard closes the same way Cancel does.
    Post("KILLFORNEXT");
}

bool FormLoop::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the count box are filtered. Returning true consumes the key, so a letter
    // never reaches the line edit, while Tab, Enter and arrow keys still move focus, submit or
    // move the cursor.
    if (watched == m_count && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool digit
            = text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
        const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Left
            || key->key() == Qt::Key_Right || key->key() == Qt::Key_Tab
            || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!digit && !editing)
            return true; // swallowed
    }
    return QDialog::eventFilter(watched, event);
}

// Overrides QDialog's reject, so Escape does not hide the dialog directly; the controller closes
// it after KILLFORNEXT.
void FormLoop::reject()
{
    // Escape is Cancel: the controller closes the wizard.
    Post("KILLFORNEXT");
}

} // namespace korvel
