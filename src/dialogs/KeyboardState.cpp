/*
 * Holds the keyboard's editing model without any widgets: the text, a caret kept between 0 and the
 * text length, and a shift flag that Start clears. Press interprets one tag at a time.
 */
#include "dialogs/KeyboardState.h"

#include <algorithm>

namespace korvel {

void KeyboardState::Start(const QString &text, int startPosition)
{
    m_text = text;
    m_shift = false;
    SetCaret(startPosition < 0 ? static_cast<int>(text.size()) : startPosition);
}

void KeyboardState::SetCaret(int caret)
{
    m_caret = std::clamp(caret, 0, static_cast<int>(m_text.size()));
}

QChar KeyboardState::CharacterOf(const QString &tag) const
{
    if (tag.isEmpty())
        return {};
    if (!m_shift)
        return tag[0].toLower();
    // With shift on, "q" types 'Q' and "1!" types '!'; with shift off, "1!" types '1'. Shift stays
    // on after a character is typed.
    return tag.size() == 1 ? tag[0].toUpper() : tag[1];
}

QString KeyboardState::CaptionOf(const QString &tag)
{
    if (tag.size() < 2)
        return tag;
    return QString(tag[1]) + QLatin1Char('\n') + tag[0];
}

KeyboardState::Outcome KeyboardState::Press(const QString &tag)
{
    if (tag == QLatin1String("SHIFT")) {
        m_shift = !m_shift;
    } else if (tag == QLatin1String("RIGHT")) {
        SetCaret(m_caret + 1);
    } else if (tag == QLatin1String("LEFT")) {
        if (m_caret > 0)
            --m_caret;
    } else if (tag == QLatin1String("SPACE")) {
        // SPACE always appends at the end and moves the caret there, wherever the caret was.
        m_text.append(QLatin1Char(' '));
        m_caret = static_cast<int>(m_text.size());
    } else if (tag == QLatin1String("CANCEL")) {
        return Outcome::Cancel;
    } else if (tag == QLatin1String("ENTER")) {
        return Outcome::Enter;
    } else if (tag == QLatin1String("DELETE")) {
        // DELETE removes the character before the caret, like Backspace; with the caret at 0 it
        // does nothing.
        if (m_caret > 0) {
            m_text.remove(m_caret - 1, 1);
            --m_caret;
        }
    } else if (!tag.isEmpty()) {
        m_text.insert(m_caret, CharacterOf(tag));
        ++m_caret;
    }
    return Outcome::Continue;
}

} // namespace korvel
