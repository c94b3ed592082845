#pragma once

#include "dialogs/BoxLayout.h"

#include <QDialog>
#include <QList>

#include <cstdint>

class QPushButton;

namespace korvel {

class BoxIcon;
class ScreenRes;

// What the message box and the input box share: the buttons of a style word with their
// localised captions and result codes, the default and cancel buttons, the icon, the
// ReturnCode, and a window without a close box that ends only through a button (or the
// module's close function).
class BoxDialog : public QDialog
{
public:
    int16_t ReturnCode() const { return m_returnCode; }
    void SetReturnCode(int16_t code) { m_returnCode = code; }

    // The buttons left to right, the 1-based index of the default one, the cancel button
    // (result code 2) or nullptr, the icon shown.
    const QList<QPushButton *> &Buttons() const { return m_buttons; }
    int DefaultIndex() const { return m_defaultIndex; }
    QPushButton *CancelButton() const { return m_cancel; }
    bool IconShown() const { return m_iconShown; }
    QString IconName() const;
    // The icon picture (hidden without an icon).
    const QWidget *IconPicture() const;
    // 1-based index of the button that closed the box; 0 while none has.
    int PressedIndex() const { return m_pressedIndex; }

    // Closes the box without a button (ReturnCode stays as it is).
    void CloseBox();

    // Captions ids and result codes of a style word's buttons, left to right.
    struct ButtonSpec
    {
        int32_t captionId;
        int16_t resultCode;
    };
    static QList<ButtonSpec> ButtonsOfStyle(int style);

protected:
    explicit BoxDialog(QWidget *parent);

    // Steps shared by both boxes: caption, buttons (touch: sized from the metrics), default
    // index, icon.
    void SetUpButtons(const QString &title, int style, bool touch, const ScreenRes &screenRes);
    // Gives every button the size and point size.
    void SizeButtons(int widthTwips, int heightTwips, int pointSize);
    // What the layout needs of this box: screen, buttons, icon, the text's one-line width.
    BoxInput LayoutInput(const QFont &font, const QString &text) const;
    // Default button gets the focus and answers Enter.
    void ActivateDefault();

    void reject() override;
    void closeEvent(QCloseEvent *event) override;

    QPushButton *m_template = nullptr; // hidden; the size every button copies
    BoxIcon *m_icon = nullptr;

private:
    void Press(int index, int16_t code);

    QList<QPushButton *> m_buttons;
    QPushButton *m_cancel = nullptr;
    int m_defaultIndex = 1;
    bool m_iconShown = false;
    bool m_closing = false;
    int16_t m_returnCode = 0;
    int m_pressedIndex = 0;
};

} // namespace korvel
