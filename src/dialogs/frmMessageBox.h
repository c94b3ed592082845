#pragma once

#include "dialogs/BoxDialog.h"

#include <string>

class QScrollArea;
class QScrollBar;

namespace korvel {

class WrappedLabel;

// The message box: a text, up to three buttons of a style word and an icon, sized for a touch
// screen and kept above the machine windows.
class frmMessageBox : public BoxDialog
{
public:
    explicit frmMessageBox(QWidget *parent = nullptr);

    // Lays the box out for the text and style, shows it modally and returns the result code
    // (0 when it was closed without a button).
    int16_t Initialize(const std::string &text, int16_t iOptions, const std::string &sTitle,
                       bool bTouch);
    // Style 0 (OK), no touch sizing.
    void Display(const std::string &s1, const std::string &s2);
    // Style 4 (Yes, No), no touch sizing; true when left with Yes.
    bool YesNo(const std::string &s1, const std::string &s2);

    // Lays the box out without showing it (Initialize does this, then shows it).
    void Prepare(const std::string &text, int16_t iOptions, const std::string &sTitle, bool bTouch);

    WrappedLabel *Label() const { return m_label; }
    // True when the text is taller than the screen allows and scrolls inside the box.
    bool TextScrolls() const;
    // The scroll bar beside the text (shown only while the text scrolls).
    QScrollBar *TextScrollBar() const;

private:
    WrappedLabel *m_label = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace korvel
