/*
 * Builds the on-screen keyboard dialog: a prompt, an edit field and push buttons tagged with key
 * names, all placed in pixels derived from the ScreenRes command-button size. Each tap calls
 * PressKey, which first picks up anything the operator typed in the field, lets KeyboardState
 * apply the tag, then redraws the field from that state. Prepare must run before exec, as
 * InputString does. Only ENTER and CANCEL (Escape included) close the dialog.
 */
#include "dialogs/FormKeyboard.h"

#include "dialogs/DialogScreen.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include <cmath>

namespace korvel {

namespace {

// Each tag is the plain character followed by the shifted one; a single letter shifts by case. The
// rows hold 13, 12, 11 and 10 tags, the same counts LayOut passes.
const char *const Row1[]
    = {"1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+", "\\|"};
const char *const Row2[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[{", "]}"};
const char *const Row3[] = {"A", "S", "D", "F", "G", "H", "J", "K", "L", ";:", "'\""};
const char *const Row4[] = {"Z", "X", "C", "V", "B", "N", "M", ",<", ".>", "/?"};

// Button captions show "&" literally.
QString Literal(QString caption)
{
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

FormKeyboard::FormKeyboard(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    m_prompt = new QLabel(this);
    m_prompt->setWordWrap(true);
    m_field = new QLineEdit(this);
    // The form font must be set before LayOut, because LayOut copies font() as the base of both
    // the label font and the key font.
    SetFormFont(this);
    setWindowTitle(QString::fromStdString(GetResString(40090)));
    LayOut();
}

void FormKeyboard::LayOut()
{
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    const double pixel = DialogScreen().twipsPerPixel;
    // Twips rounded to whole pixels, then to pixels for the widgets.
    auto whole = [pixel](double twips) {
        return std::lround(twips / pixel);
    };
    const int buttonWidth = screenRes.CmdButtonWidth();
    const int buttonHeight = screenRes.CmdButtonHeight();
    // Keys are 0.7 of a command button wide and 0.9 of one high, and rows are a full button height
    // apart, which leaves a tenth as the gap. A 1275-twip button at 15 twips per pixel gives keys
    // lround(59.5) = 60 pixels wide.
    const int keyWidth = whole(buttonWidth * 7.0 / 10.0);
    const int keyHeight = whole(buttonHeight * 9.0 / 10.0);
    const int rowPitch = whole(buttonHeight);
    const int r1 = whole(180);
    // The rows stagger: row 2 starts a quarter button to the right of row 1, row 3 another eighth,
    // and row 4 another quarter. With the numbers above, r1 to r4 are 12, 33, 44 and 65.
    const int r2 = r1 + whole(buttonWidth / 4.0);
    const int r3 = r2 + whole(buttonWidth / 8.0);
    const int r4 = r3 + whole(buttonWidth / 4.0);
    const int r5 = r4;
    // Stored before any AddKey call, because AddKey gives every key this height.
    m_keyHeight = keyHeight;

    QFont labelFont = font();
    labelFont.setPointSize(screenRes.LabelFontSize());
    m_prompt->setFont(labelFont);
    m_field->setFont(labelFont);
    const int promptHeight = QFontMetrics(labelFont).lineSpacing() * 2;
    m_prompt->setGeometry(r1, whole(120), 13 * keyWidth, promptHeight);
    // QRect::bottom() is top + height - 1, so the gap is one pixel less than 90 twips.
    const int fieldTop = m_prompt->geometry().bottom() + whole(90);
    const int fieldHeight = QFontMetrics(labelFont).lineSpacing() + 12;
    m_field->setGeometry(r1, fieldTop, 13 * keyWidth, fieldHeight);
    const int t0 = fieldTop + fieldHeight + whole(360);

    QFont keyFont = font();
    keyFont.setPointSize(screenRes.CmdButtonFontSize());
    setFont(keyFont);
    m_prompt->setFont(labelFont);
    m_field->setFont(labelFont);

    auto row = [&](const char *const *tags, int count, int start, int rowIndex) {
        for (int c = 0; c < count; ++c) {
            const QString tag = QString::fromUtf8(tags[c]);
            AddKey(tag, KeyboardState::CaptionOf(tag), start + c * keyWidth,
                   t0 + rowPitch * rowIndex, keyWidth);
        }
    };
    row(Row1, 13, r1, 0);
    row(Row2, 12, r2, 1);
    row(Row3, 11, r3, 2);
    row(Row4, 10, r4, 3);

    const QString shift = QString::fromStdString(GetResString(40091));
    AddKey(QStringLiteral("SHIFT"), shift, r1, t0 + 3 * rowPitch, r4 - r1);
    // The right shift runs from the end of row 4 to row 1's right edge: 12 + 780 - 65 - 600 = 127
    // pixels in the example.
    const int rightShiftWidth = r1 + 13 * keyWidth - r4 - 10 * keyWidth;
    AddKey(QStringLiteral("SHIFT"), shift, r4 + 10 * keyWidth, t0 + 3 * rowPitch, rightShiftWidth);

    const int row5 = t0 + 4 * rowPitch;
    // The bottom row starts at r5: CANCEL is two keys wide, SPACE six and DELETE two, then LEFT
    // and RIGHT share the right shift's width.
    QPushButton *cancel
        = AddKey(QStringLiteral("CANCEL"), QString::fromStdString(GetResString(40093)), r5, row5,
                 2 * keyWidth);
    AddKey(QStringLiteral("SPACE"), QStringLiteral(" "), r5 + 2 * keyWidth, row5, 6 * keyWidth);
    AddKey(QStringLiteral("DELETE"), QString::fromStdString(GetResString(40094)), r5 + 8 * keyWidth,
           row5, 2 * keyWidth);
    // In the example, 127 splits so that LEFT is 64 wide. RIGHT starts one pixel inside LEFT, is
    // 64 wide, and ends where the right shift ends.
    const int half = static_cast<int>(std::lround(rightShiftWidth / 2.0));
    AddKey(QStringLiteral("LEFT"), QStringLiteral("<-"), r5 + 10 * keyWidth, row5, half);
    AddKey(QStringLiteral("RIGHT"), QStringLiteral("->"), r5 + 10 * keyWidth + half - 1, row5,
           rightShiftWidth - half + 1);

    // ENTER fills row 3 from its last key to row 1's right edge: 12 + 780 - 44 - 660 = 88 pixels.
    QPushButton *enter
        = AddKey(QStringLiteral("ENTER"), QString::fromStdString(GetResString(40092)),
                 r3 + 11 * keyWidth, t0 + 2 * rowPitch, r1 + 13 * keyWidth - r3 - 11 * keyWidth);
    enter->setDefault(true);
    cancel->setProperty("cancelKey", true);

    // A margin of r1 on each side of the 13-key row gives 804 pixels in the example, and the
    // height is five rows below t0.
    setFixedSize(2 * r1 + 13 * keyWidth, t0 + 5 * rowPitch);
}

QPushButton *FormKeyboard::AddKey(const QString &tag, const QString &caption, int left, int top,
                                  int width)
{
    auto *key = new QPushButton(Literal(caption), this);
    key->setProperty("tag", tag);
    key->setGeometry(left, top, width, m_keyHeight);
    // A caption wider than its key (long translations on narrow keys) gets a smaller font.
    QFont keyFont = font();
    // Undoing the && doubling measures the text as it is shown. Splitting on the newline measures
    // each line of a two-line caption separately.
    const QStringList lines
        = key->text().replace(QLatin1String("&&"), QLatin1String("&")).split(QLatin1Char('\n'));
    auto widest = [&lines](const QFont &f) {
        int w = 0;
        for (const QString &line : lines)
            w = std::max(w, QFontMetrics(f).horizontalAdvance(line));
        return w;
    };
    // Shrinks the font one point at a time until the widest line fits the key less 8 pixels. It
    // stops at 6 points even if the caption still does not fit.
    while (keyFont.pointSize() > 6 && widest(keyFont) > width - 8)
        keyFont.setPointSize(keyFont.pointSize() - 1);
    key->setFont(keyFont);
    // The name assistive tools read: what the key does, not its picture ("<-", "!\n1", " ").
    if (tag == QLatin1String("SPACE"))
        key->setAccessibleName(QString::fromStdString(GetResString(40095)));
    else if (tag == QLatin1String("LEFT"))
        key->setAccessibleName(QString::fromStdString(GetResString(40139)));
    else if (tag == QLatin1String("RIGHT"))
        key->setAccessibleName(QString::fromStdString(GetResString(40140)));
    else if (lines.size() == 2)
        key->setAccessibleName(QString::fromStdString(
            GetResStringFormat(40141, lines[1].toStdString(), lines[0].toStdString())));
    else
        key->setAccessibleName(lines.join(QLatin1Char(' ')));
    key->setFocusPolicy(Qt::NoFocus); // the focus stays in the field
    key->setAutoDefault(false);
    connect(key, &QPushButton::clicked, this, [this, tag] { PressKey(tag); });
    m_keys.append(key);
    return key;
}

// Returns the occurrence-th key with this tag in creation order, or nullptr when there are fewer.
// Only matching keys count occurrence down, so Key("SHIFT", 1) is the right shift, which is added
// after the left one.
QPushButton *FormKeyboard::Key(const QString &tag, int occurrence) const
{
    for (QPushButton *key : m_keys) {
        if (key->property("tag").toString() == tag && occurrence-- == 0)
            return key;
    }
    return nullptr;
}

void FormKeyboard::Prepare(const std::string &prompt, const std::string &text,
                           int32_t nInitialStartingPosition)
{
    m_prompt->setText(QString::fromStdString(prompt));
    m_callerText = QString::fromStdString(text);
    m_cancelled = false;
    m_result.clear();
    m_state.Start(m_callerText, nInitialStartingPosition);
    ShowState();
    CenterOnDialogScreen(this);
    m_field->setFocus(Qt::OtherFocusReason);
}

void FormKeyboard::ShowState()
{
    m_field->setText(m_state.Text());
    m_field->setCursorPosition(m_state.Caret());
    m_field->deselect();
    // LayOut adds exactly two SHIFT keys, occurrences 0 and 1; both turn bold while shift is on.
    for (const char *side : {"first", "second"}) {
        QPushButton *key = Key(QStringLiteral("SHIFT"), side[0] == 'f' ? 0 : 1);
        QFont bold = key->font();
        bold.setBold(m_state.Shift());
        key->setFont(bold);
    }
}

void FormKeyboard::PressKey(const QString &tag)
{
    // The operator may also have typed or moved the caret in the field itself.
    if (m_field->text() != m_state.Text())
        m_state.Start(m_field->text(), m_field->cursorPosition());
    else
        m_state.SetCaret(m_field->cursorPosition());
    const bool shift = m_state.Shift();
    switch (m_state.Press(tag)) {
    case KeyboardState::Outcome::Cancel:
        // CANCEL clears the result and sets m_closing so that closeEvent accepts from now on; done
        // makes exec return Rejected.
        m_result.clear();
        m_cancelled = true;
        m_closing = true;
        done(QDialog::Rejected);
        return;
    case KeyboardState::Outcome::Enter:
        m_result = m_state.Text();
        m_cancelled = false;
        m_closing = true;
        done(QDialog::Accepted);
        return;
    case KeyboardState::Outcome::Continue:
        break;
    }
    if (shift != m_state.Shift() || tag != QLatin1String("SHIFT"))
        ShowState();
    m_field->setFocus(Qt::OtherFocusReason);
}

std::string FormKeyboard::InputString(const std::string &prompt, const std::string &text,
                                      int32_t nInitialStartingPosition)
{
    Prepare(prompt, text, nInitialStartingPosition);
    exec();
    // A cancel returns the caller's own text, not the empty m_result.
    return (m_cancelled ? m_callerText : m_result).toStdString();
}

void FormKeyboard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focusing the field on show would select all of it: keep just the caret.
    // The dialog focuses its first field after this, which would select all of it: keep just
    // the caret once that has happened.
    QTimer::singleShot(0, this, [this] {
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->setCursorPosition(m_state.Caret());
        m_field->deselect();
    });
}

void FormKeyboard::reject()
{
    // Escape is the CANCEL key.
    PressKey(QStringLiteral("CANCEL"));
}

// Closing from the title bar or by the system is ignored until ENTER or CANCEL has set m_closing.
void FormKeyboard::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace korvel
