#pragma once

#include <QString>

namespace korvel {

// The editing logic of the on-screen keyboard: the text, the caret (0 = before the first
// character) and the shift state, changed by key tags.
class KeyboardState
{
public:
    enum class Outcome { Continue, Enter, Cancel };

    void Start(const QString &text, int startPosition);

    // Applies one key (its tag) and tells whether the keyboard closes.
    Outcome Press(const QString &tag);

    // The character a character key types in the current shift state.
    QChar CharacterOf(const QString &tag) const;
    // The caption of a character key: one character shows itself; two show the shifted
    // character above the plain one.
    static QString CaptionOf(const QString &tag);

    const QString &Text() const { return m_text; }
    int Caret() const { return m_caret; }
    void SetCaret(int caret);
    bool Shift() const { return m_shift; }

private:
    QString m_text;
    int m_caret = 0;
    bool m_shift = false;
};

} // namespace korvel
