#include "dialogs/frmInBox.h"

#include "dialogs/BoxIcon.h"
#include "dialogs/BoxLayout.h"
#include "dialogs/DialogScreen.h"
#include "dialogs/WrappedText.h"
#include "services/ScreenRes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace korvel {

frmInBox::frmInBox(QWidget *parent)
    : BoxDialog(parent)
{
    m_field = new QPlainTextEdit(this);
    m_field->setGeometry(DialogPixels(720), DialogPixels(kTextTop), DialogPixels(4575),
                         DialogPixels(kFieldOwnHeight));
    m_field->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // every line wraps
    m_field->setTabChangesFocus(true);
    m_field->installEventFilter(this);
}

bool frmInBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int index = DefaultIndex() - 1;
            if (index >= 0 && index < Buttons().size())
                Buttons()[index]->click();
            return true;
        }
    }
    return BoxDialog::eventFilter(watched, event);
}

void frmInBox::Prepare(const std::string &text, int16_t iOptions, const std::string &sTitle,
                       bool bTouch)
{
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    SetUpButtons(QString::fromStdString(sTitle), iOptions, bTouch, screenRes);
    // Every input box button has the metrics' size, touch sizing or not.
    SizeButtons(screenRes.CmdButtonWidth(), screenRes.CmdButtonHeight(),
                bTouch ? screenRes.CmdButtonFontSize() : m_template->font().pointSize());

    QFont font = m_field->font();
    font.setPointSize(bTouch ? screenRes.LabelFontSize() : screenRes.CmdButtonFontSize());
    setFont(font);
    m_field->setFont(font);

    m_openingText = text;
    const QString qtext = QString::fromStdString(text);
    m_field->setPlainText(qtext);

    const QFontMetrics metrics(font);
    const int padding
        = 2 * (m_field->frameWidth() + static_cast<int>(m_field->document()->documentMargin()));
    BoxInput input = LayoutInput(font, qtext);
    input.singleLineWidth += DialogTwips(padding); // a line that fits stays one line in the field
    const BoxGeometry box
        = FitInputBox(input, DialogTwips(metrics.lineSpacing() + padding), input.buttonHeight);

    // The field grows with the text, but the box never grows past the screen: the field
    // scrolls instead. The rule above counts lines by the widest line, so a text with line
    // breaks, or one that wraps short of the width, gets the height its wrapped lines need.
    int fieldHeight = DialogPixels(box.text.height);
    int clientHeight = DialogPixels(box.height - kBoxFrameTwips);
    // The lines are counted as wrapped beside the scroll bar: the field may lay its text out
    // with the bar shown before it finds that it does not need it. (It scrolls when its lines
    // leave less than one pixel below the bottom margin.)
    const int bar = m_field->verticalScrollBar()->sizeHint().width();
    const int wrapped
        = WrappedTextHeight(font, qtext, DialogPixels(box.text.width) - padding - bar);
    const int grow = std::max(0, wrapped + padding + 1 - fieldHeight);
    fieldHeight += grow;
    clientHeight += grow;
    const int maxClient = DialogScreen().heightPixels - DialogPixels(kBoxFrameTwips) - 16;
    int excess = std::max(0, clientHeight - maxClient);
    excess = std::min(excess, fieldHeight - (metrics.lineSpacing() + padding));
    fieldHeight -= excess;
    clientHeight -= excess;

    m_field->setGeometry(DialogPixels(box.text.left), DialogPixels(box.text.top),
                         DialogPixels(box.text.width), fieldHeight);
    if (IconShown()) {
        // Centred on the field as on the message label: (m - icon height) / 2 - b, at least b.
        const int top
            = std::max((fieldHeight - DialogPixels(kIconSize)) / 2 - DialogPixels(kTextTop),
                       DialogPixels(kTextTop));
        m_icon->setGeometry(DialogPixels(box.icon.left), top, DialogPixels(box.icon.width),
                            DialogPixels(box.icon.height));
    }
    const int buttonTop = DialogPixels(box.text.top) + fieldHeight + DialogPixels(150);
    for (int i = 0; i < Buttons().size(); ++i)
        Buttons()[i]->move(DialogPixels(box.buttons[i].left), buttonTop);
    clientHeight = std::max(clientHeight, buttonTop + m_template->height() + DialogPixels(150));
    setFixedSize(DialogPixels(box.width), clientHeight);
    CenterOnDialogScreen(this);
    ActivateDefault();
}

std::string frmInBox::ResultText() const
{
    if (PressedIndex() == 2)
        return m_openingText;
    return m_field->toPlainText().toStdString();
}

std::string frmInBox::Initialize(const std::string &text, int16_t iOptions,
                                 const std::string &sTitle, bool bTouch)
{
    Prepare(text, iOptions, sTitle, bTouch);
    exec();
    return ResultText();
}

void frmInBox::Display(const std::string &s1, const std::string &s2)
{
    Initialize(s1, 0, s2, false);
}

bool frmInBox::YesNo(const std::string &s1, const std::string &s2)
{
    Initialize(s1, 4, s2, false);
    return ReturnCode() == 6;
}

} // namespace korvel
