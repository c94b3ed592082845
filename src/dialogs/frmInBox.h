#pragma once

#include "dialogs/BoxDialog.h"

#include <string>

class QPlainTextEdit;

namespace korvel {

// The input box: the text in an editable multi-line field, with the buttons of a style word.
// Returns the field's text, or the opening text when the second button (Cancel) was pressed.
class frmInBox : public BoxDialog
{
public:
    explicit frmInBox(QWidget *parent = nullptr);

    // Lays the box out, shows it modally and returns the resulting text.
    std::string Initialize(const std::string &text, int16_t iOptions, const std::string &sTitle,
                           bool bTouch);
    void Display(const std::string &s1, const std::string &s2);
    bool YesNo(const std::string &s1, const std::string &s2);

    void Prepare(const std::string &text, int16_t iOptions, const std::string &sTitle, bool bTouch);
    // The opening text, or the field's text (see above).
    std::string ResultText() const;

    QPlainTextEdit *Field() const { return m_field; }

protected:
    // Enter in the field presses the default button: the field takes no line breaks from the
    // keyboard (long text still wraps).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_field = nullptr;
    std::string m_openingText;
};

} // namespace korvel
