/*
 * Draws and drives one bar button. Paint fetches the picture from the list and the caption through
 * DrawnCaption, and PaintCommandFace draws the border, then the picture kept above the caption,
 * then the caption, shrunk when a word is too wide. Mouse events feed the ButtonPress tracker
 * m_press: down starts a press, move redraws when Move reports a change, and up ends the press. A
 * release that yields a value latches a toggle's state, repaints at once and posts the command to
 * the window. The inside test takes the control's size in twips, the unit the bar passes positions
 * in.
 */
#include "teachwin/CustomCommand.h"

#include <QFontMetrics>

#include "services/ui/Twips.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/PictureList.h"

#include <QPainter>
#include <QTextOption>

namespace korvel {

QString DrawnCaption(const std::string &caption)
{
    // With no NUL, find gives npos, and substr(0, npos) keeps the whole string.
    const size_t nul = caption.find('\0');
    return QString::fromStdString(caption.substr(0, nul)).trimmed();
}

void PaintCommandFace(QPainter &painter, const QWidget &control, bool pressed,
                      const QImage &picture, const QString &caption)
{
    const QPalette &palette = control.palette();
    const int w = control.width();
    const int h = control.height();
    // The background goes first so that the border, picture and caption draw over it.
    painter.fillRect(0, 0, w, h, palette.button());

    // Border: outer and inner line of each edge.
    const QColor highlight = palette.color(QPalette::Light);
    const QColor light = palette.color(QPalette::Midlight);
    const QColor darkShadow = palette.color(QPalette::Shadow);
    const QColor shadow = palette.color(QPalette::Dark);
    // Pressing swaps the light and shadow colours of the outer lines, so the face looks sunken
    // instead of raised.
    const QColor outerTopLeft = pressed ? darkShadow : highlight;
    const QColor innerTopLeft = pressed ? shadow : light;
    const QColor outerBottomRight = pressed ? highlight : darkShadow;
    const QColor innerBottomRight = pressed ? highlight : shadow;
    painter.setPen(outerTopLeft);
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    painter.setPen(innerTopLeft);
    painter.drawLine(1, 1, w - 2, 1);
    painter.drawLine(1, 1, 1, h - 2);
    painter.setPen(outerBottomRight);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.setPen(innerBottomRight);
    painter.drawLine(1, h - 2, w - 2, h - 2);
    painter.drawLine(w - 2, 1, w - 2, h - 2);

    // A pressed face moves its content by one pixel, as a pushed key does.
    const int shift = pressed ? 1 : 0;
    QRect captionRect;
    if (!caption.isEmpty()) {
        // A word longer than the button (long German captions on narrow strips) shrinks the
        // caption's font, down to three quarters of its size, rather than being cut. A caption
        // may mark where its long words can be broken with soft hyphens ("Versatz\u00adebene"):
        // the wrap breaks there and shows the hyphen, so only the longest part has to fit.
        QFont font = control.font();
        // The starting size limits the shrinking. For example, 10 points can go down to 7.5 in
        // half-point steps, and no further.
        const qreal full = font.pointSizeF();
        auto longestWord = [&caption](const QFont &f) {
            const QFontMetrics metrics(f);
            const QChar softHyphen(0x00AD);
            int widest = 0;
            for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QStringList parts = word.split(softHyphen, Qt::SkipEmptyParts);
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    const QString shown
                        = i + 1 < parts.size() ? parts[i] + QLatin1Char('-') : parts[i];
                    widest = std::max(widest, metrics.horizontalAdvance(shown));
                }
            }
            return widest;
        };
        // A font sized in pixels reports a point size of -1, and full > 0 stops the loop from
        // shrinking it. w - 8 is the width between the two 4-pixel margins.
        while (full > 0 && font.pointSizeF() > full * 0.75 && longestWord(font) > w - 8)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        painter.setFont(font);
        // The measuring width is at least 1, so a very narrow control still gives a usable
        // rectangle.
        const QRect bounds(4, 0, std::max(1, w - 8), h);
        const QRect measured = painter.fontMetrics().boundingRect(
            bounds, Qt::AlignHCenter | Qt::TextWordWrap, caption);
        captionRect = QRect(0, 0, measured.width(), measured.height());
        captionRect.moveLeft((w - measured.width()) / 2 + shift);
        // The caption's bottom sits at h - 5, four pixels above the last row, and moves down one
        // pixel when pressed. For h = 60 that is 55, or 56 when pressed.
        captionRect.moveBottom(h - 1 - 4 + shift);
    }
    if (!picture.isNull()) {
        // The picture keeps clear of the caption: a caption of two lines makes it smaller.
        const int bottom = captionRect.isNull() ? h - 3 : captionRect.top() - 1;
        // Example: h = 60 with the caption's top at 40 gives a bottom of 39 and a room of 36.
        const int room = std::max(0, bottom - 3);
        QImage shown = picture;
        // The picture is only made smaller, never larger, and it is fitted into a room-by-room
        // square with its aspect kept.
        if (shown.height() > room && room > 4)
            shown = picture.scaled(room, room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // With a room of 4 pixels or less, no picture is drawn at all.
        if (room > 4) {
            const int x = (w - shown.width()) / 2 + 1 + shift;
            // The top sits a sixth of the leftover height below a 2-pixel margin. Example: room 36
            // and a picture 24 high give 12 / 6 + 2 = 4.
            const int y = (room - shown.height()) / 6 + 2 + shift;
            painter.drawImage(x, y, shown);
        }
    }
    if (!caption.isEmpty()) {
        // A disabled control draws its text in the palette's disabled colour.
        painter.setPen(palette.color(control.isEnabled() ? QPalette::Active : QPalette::Disabled,
                                     QPalette::ButtonText));
        // The rectangle has the measured size, so bottom alignment reproduces the measured wrap at
        // the placed spot.
        painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                         caption);
    }
}

double CustomCommand::WidthTwips() const
{
    // Without a control, the size is 0.
    return pic ? PixelsToTwips(pic->width(), pic->screen()) : 0;
}

double CustomCommand::HeightTwips() const
{
    return pic ? PixelsToTwips(pic->height(), pic->screen()) : 0;
}

void CustomCommand::Redraw()
{
    if (pic)
        pic->update();
}

void CustomCommand::Post()
{
    // Nothing is posted without a window, or when the command is empty.
    if (frm && !sCommand.empty())
        frm->PostCommand(sCommand);
}

void CustomCommand::MouseDown(int, int, double, double)
{
    // The tracker gets the kind and the latched state, so it can decide the drawn state. The
    // redraw then shows the pressed face.
    m_press.Down(iButtonType, bButtonState);
    Redraw();
}

void CustomCommand::MouseMove(int, int, double x, double y)
{
    // The help tip is set on every move, with or without a press, so hovering shows it.
    if (frm)
        frm->SetHelpTips(sHelpTip);
    // The position and the size are both in twips, so the inside test compares like units.
    if (m_press.Move(ButtonPress::Inside(x, y, WidthTwips(), HeightTwips())))
        Redraw();
}

void CustomCommand::MouseUp(int, int, double, double)
{
    // Tracking is read before Up ends the press. An up event with no press in progress does
    // nothing.
    const bool wasTracking = m_press.Tracking();
    const std::optional<bool> released = m_press.Up();
    if (!wasTracking)
        return;
    // An empty result ends the press without a command; only the face is redrawn.
    if (!released) {
        Redraw();
        return;
    }
    // For a toggle, the released value becomes the latched state; a push button keeps its state.
    if (iButtonType == ButtonKind::Toggle)
        bButtonState = *released;
    // repaint draws at once, unlike update, so the released face is on screen before the posted
    // command runs.
    if (pic)
        pic->repaint(); // released before the command goes out
    Post();
}

void CustomCommand::Paint(QPainter &painter)
{
    if (!pic)
        return;
    // nImage is stored zero-based but passed to Picture as nImage + 1, so image 0 is requested as
    // 1.
    const QImage picture = il ? il->Picture(nImage + 1) : QImage();
    PaintCommandFace(painter, *pic, DrawnState(), picture, DrawnCaption(sCaption));
}

void CustomCommand::SetButtonState(bool state)
{
    // Only the latched state changes here; a press in progress is left as it is.
    bButtonState = state;
    Redraw();
}

} // namespace korvel
