/*
 * Lays the message box out and shows it. Prepare fits the box to the text and button style with
 * FitMessageBox, then cuts it to the screen's height when needed, with the wrapped text in a label
 * inside a scroll area so a text that is too tall scrolls while the buttons stay in view.
 * Initialize runs Prepare, keeps the box on top and waits in exec for the result code; Display and
 * YesNo call it with a fixed style. TextScrolls and TextScrollBar read the layout that Prepare
 * left.
 */
#include "dialogs/frmMessageBox.h"

#include "dialogs/BoxIcon.h"
#include "dialogs/BoxLayout.h"
#include "dialogs/DialogScreen.h"
#include "dialogs/WrappedText.h"
#include "services/ScreenRes.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace korvel {

frmMessageBox::frmMessageBox(QWidget *parent)
    : BoxDialog(parent)
{
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label keeps the size Prepare gives it, and a label taller than the viewport is what
    // makes the vertical scroll bar appear.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_label = new WrappedLabel;
    m_label->setAutoFillBackground(false);
    m_scroll->setWidget(m_label);
    m_scroll->setGeometry(DialogPixels(1020), DialogPixels(kTextTop), DialogPixels(4245),
                          DialogPixels(1095));
    // The text area never takes keyboard focus, so focus stays with the buttons.
    m_scroll->setFocusPolicy(Qt::NoFocus);
}

void frmMessageBox::Prepare(const std::string &text, int16_t iOptions, const std::string &sTitle,
                            bool bTouch)
{
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    SetUpButtons(QString::fromStdString(sTitle), iOptions, bTouch, screenRes);

    QFont font = m_label->font();
    if (bTouch)
        font.setPointSize(screenRes.LabelFontSize());
    else // readable at arm's length on a wide screen too
        font.setPointSize(std::max(font.pointSize(), static_cast<int>(screenRes.LabelFontSize())));
    setFont(font); // the box and its label share the size
    m_label->setFont(font);

    const QString qtext = QString::fromStdString(text);
    m_label->SetText(qtext);
    // Assistive tools read the question itself, not only the title and the buttons.
    m_label->setAccessibleName(qtext);
    setAccessibleDescription(qtext);
    BoxInput input = LayoutInput(font, qtext);
    // FitMessageBox can ask how tall the text wraps at a trial width: widths and heights pass in
    // twips, and the measuring is done in pixels.
    input.wrappedHeight = [&](int width) {
        return DialogTwips(WrappedTextHeight(font, qtext, DialogPixels(width)));
    };
    const BoxGeometry box = FitMessageBox(input);

    // Client area in pixels: the frame is outside the widget here.
    int clientHeight = DialogPixels(box.height - kBoxFrameTwips);
    const int clientWidth = DialogPixels(box.width);
    const int textHeight = WrappedTextHeight(font, qtext, DialogPixels(box.text.width));
    int buttonTop = DialogPixels(box.buttons[0].top);
    // The text area reaches down to 8 pixels above the buttons, or further when the text needs
    // more room.
    int visibleText = std::max(textHeight, buttonTop - DialogPixels(kTextTop) - 8);

    // A text taller than the screen scrolls inside the box, which then fits the screen.
    const int maxClient = DialogScreen().heightPixels - DialogPixels(kBoxFrameTwips) - 16;
    // Example: a client height of 900 pixels against a limit of 700 gives an excess of 200, so the
    // buttons move up 200 and the visible text ends 8 pixels above them.
    if (clientHeight > maxClient) {
        const int excess = clientHeight - maxClient;
        clientHeight -= excess;
        buttonTop -= excess;
        visibleText = buttonTop - DialogPixels(kTextTop) - 8;
    }

    // A scrolling text keeps a gap to its (finger-wide) scroll bar.
    const int scrollBar = textHeight > visibleText
        ? m_scroll->verticalScrollBar()->sizeHint().width() + DialogPixels(120)
        : 0;
    // The width is set first so that NeededHeight is read at the width the label keeps.
    m_label->resize(DialogPixels(box.text.width) - scrollBar, 1);
    m_label->resize(m_label->width(), m_label->NeededHeight());
    m_scroll->setGeometry(DialogPixels(box.text.left), DialogPixels(box.text.top),
                          DialogPixels(box.text.width), std::max(visibleText, 1));
    if (IconShown()) {
        // Centred on the text the operator sees, also when it scrolls.
        const int iconSize = DialogPixels(box.icon.height);
        // The icon sits no lower than the layout placed it. For a visible text of 200 pixels and a
        // 40-pixel icon, it goes 80 pixels below the text top when that is higher.
        const int top
            = std::min(DialogPixels(box.icon.top),
                       DialogPixels(kTextTop) + std::max(0, (visibleText - iconSize) / 2));
        m_icon->setGeometry(DialogPixels(box.icon.left), top, DialogPixels(box.icon.width),
                            iconSize);
    }
    // All the buttons share one top, which moved up with the text when the box was cut to the
    // screen.
    for (int i = 0; i < Buttons().size(); ++i)
        Buttons()[i]->move(DialogPixels(box.buttons[i].left), buttonTop);
    setFixedSize(clientWidth, clientHeight);
    CenterOnDialogScreen(this);
    ActivateDefault();
}

// Only meaningful after Prepare, which sized both widgets.
bool frmMessageBox::TextScrolls() const
{
    return m_label->height() > m_scroll->height();
}

QScrollBar *frmMessageBox::TextScrollBar() const
{
    return m_scroll->verticalScrollBar();
}

int16_t frmMessageBox::Initialize(const std::string &text, int16_t iOptions,
                                  const std::string &sTitle, bool bTouch)
{
    Prepare(text, iOptions, sTitle, bTouch);
    // Set before exec, so the box is above other windows from the moment it is shown.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    exec();
    return ReturnCode();
}

void frmMessageBox::Display(const std::string &s1, const std::string &s2)
{
    Initialize(s1, 0, s2, false);
}

bool frmMessageBox::YesNo(const std::string &s1, const std::string &s2)
{
    // Result code 6 is Yes for style 4.
    return Initialize(s1, 4, s2, false) == 6;
}

} // namespace korvel
