/*
 * Builds a modal box whose buttons, default button and icon all come from one style word. A hidden
 * template button holds the size every real button copies, and LayoutInput reads its measurements
 * for the layout functions. SetUpButtons must run before LayoutInput and ActivateDefault, because
 * it fills the button list and the default index they read. A button click goes through Press,
 * which records the 1-based index and the result code and then ends the dialog with done(). A
 * close request or Escape goes to reject instead, and reject answers only by clicking a Cancel
 * button.
 */
#include "dialogs/BoxDialog.h"

#include "dialogs/BoxIcon.h"
#include "dialogs/BoxLayout.h"
#include "dialogs/DialogScreen.h"
#include "dialogs/WrappedText.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FingerScrollBars.h"
#include "services/ui/FormHelpers.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

namespace korvel {

BoxDialog::BoxDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    // The template stays hidden, but SizeButtons resizes it and LayoutInput reads its width and
    // height as the button size.
    m_template = new QPushButton(this);
    m_template->setGeometry(DialogPixels(4050), DialogPixels(1425),
                            DialogPixels(kTemplateButtonWidth),
                            DialogPixels(kTemplateButtonHeight));
    m_template->hide();
    m_icon = new BoxIcon(this);
    m_icon->setGeometry(DialogPixels(kIconLeft), DialogPixels(360), DialogPixels(kIconSize),
                        DialogPixels(kIconSize));
    m_icon->hide();
    SetFormFont(this);
}

QList<BoxDialog::ButtonSpec> BoxDialog::ButtonsOfStyle(int style)
{
    // Each spec pairs a caption resource id with the result code that done() returns.
    constexpr ButtonSpec Ok {40004, 1}, Cancel {40005, 2}, Abort {40085, 3}, Retry {40086, 4},
        Ignore {40087, 5}, Yes {40006, 6}, No {40007, 7};
    // Only the low four bits choose the row. For example, style 35 gives 35 & 15 = 3, which is
    // Yes, No, Cancel. Zero and any value above 5 give Ok alone.
    switch (style & 15) {
    case 1:
        return {Ok, Cancel};
    case 2:
        return {Abort, Retry, Ignore};
    case 3:
        return {Yes, No, Cancel};
    case 4:
        return {Yes, No};
    case 5:
        return {Retry, Cancel};
    default:
        return {Ok};
    }
}

QString BoxDialog::IconName() const
{
    return m_iconShown ? m_icon->Name() : QString();
}

void BoxDialog::SetUpButtons(const QString &title, int style, bool touch,
                             const ScreenRes &screenRes)
{
    setWindowTitle(title);
    const QList<ButtonSpec> specs = ButtonsOfStyle(style);
    for (int i = 0; i < specs.size(); ++i) {
        auto *button = new QPushButton(this);
        button->setText(QString::fromStdString(GetResString(specs[i].captionId)));
        button->setAutoDefault(true);
        button->setFont(m_template->font());
        button->show();
        // The index is 1-based, so it matches DefaultIndex and PressedIndex.
        const int index = i + 1;
        const int16_t code = specs[i].resultCode;
        connect(button, &QPushButton::clicked, this, [this, index, code] { Press(index, code); });
        // Only styles 1, 3 and 5 produce a code-2 button, and only with one can Escape or a close
        // request end the box.
        if (code == 2)
            m_cancel = button;
        m_buttons.append(button);
    }
    if (touch)
        SizeButtons(screenRes.CmdButtonWidth(), screenRes.CmdButtonHeight(),
                    screenRes.CmdButtonFontSize());
    else // never smaller than the screen metrics' button text
        SizeButtons(kTemplateButtonWidth, kTemplateButtonHeight,
                    std::max(font().pointSize(), static_cast<int>(screenRes.CmdButtonFontSize())));

    m_defaultIndex = 1;
    // Bits 256 and 512 move the default to the second or third button, but only when the row is
    // long enough. Style 516 gives Yes, No with 512 set, yet keeps index 1 because there are only
    // two buttons.
    if ((style & 768) == 256 && m_buttons.size() >= 2)
        m_defaultIndex = 2;
    else if ((style & 768) == 512 && m_buttons.size() >= 3)
        m_defaultIndex = 3;

    const QString icon = BoxIcon::NameOfStyle(style);
    m_iconShown = !icon.isEmpty();
    m_icon->SetName(icon);
    m_icon->setVisible(m_iconShown);
}

void BoxDialog::SizeButtons(int widthTwips, int heightTwips, int pointSize)
{
    // The template is resized along with the real buttons, so LayoutInput reports the size
    // actually used.
    QList<QPushButton *> all = m_buttons;
    all.append(m_template);
    // All buttons share one width, widened when a caption would not fit (long translations).
    int width = DialogPixels(widthTwips);
    for (QPushButton *button : all) {
        QFont font = button->font();
        font.setPointSize(pointSize);
        button->setFont(font);
        const int caption = QFontMetrics(font).horizontalAdvance(button->text());
        // The caption width plus two average character widths of padding can widen the shared
        // width.
        width = std::max(width, caption + QFontMetrics(font).averageCharWidth() * 2);
    }
    // Every button is a finger target on the dialog's screen, whatever the settings say.
    const int finger = FingerTargetPixels(this);
    width = std::max(width, finger);
    const int height = std::max(DialogPixels(heightTwips), finger);
    for (QPushButton *button : all)
        button->resize(width, height);
}

BoxInput BoxDialog::LayoutInput(const QFont &font, const QString &text) const
{
    BoxInput input;
    input.screenWidth = DialogScreen().WidthTwips();
    input.buttonCount = static_cast<int>(m_buttons.size());
    input.buttonWidth = DialogTwips(m_template->width());
    input.buttonHeight = DialogTwips(m_template->height());
    input.icon = m_iconShown;
    // Four pixels of slack are added before converting to twips, so the text measured here is not
    // wrapped by rounding.
    input.singleLineWidth = DialogTwips(SingleLineWidth(font, text) + 4);
    return input;
}

void BoxDialog::ActivateDefault()
{
    if (m_buttons.isEmpty())
        return;
    // SetUpButtons keeps m_defaultIndex between 1 and the button count, so this index stays in
    // range.
    QPushButton *button = m_buttons[m_defaultIndex - 1];
    button->setDefault(true);
    button->setFocus(Qt::OtherFocusReason);
}

void BoxDialog::Press(int index, int16_t code)
{
    m_pressedIndex = index;
    m_returnCode = code;
    CloseBox();
}

void BoxDialog::CloseBox()
{
    // Setting m_closing first makes closeEvent accept any close that arrives from here on, instead
    // of routing it back to reject.
    m_closing = true;
    done(m_returnCode);
}

void BoxDialog::reject()
{
    // Escape answers only through a Cancel button; without one the box stays.
    if (m_cancel)
        m_cancel->click();
}

void BoxDialog::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window open. If a Cancel button exists, reject clicks it, and
    // the box then closes through Press with code 2.
    event->ignore();
    reject();
}

const QWidget *BoxDialog::IconPicture() const
{
    return m_icon;
}

} // namespace korvel
