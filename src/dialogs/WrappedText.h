#pragma once

#include <QString>
#include <QWidget>

class QFont;

namespace korvel {

// Height in pixels of the text wrapped to a width in pixels: at word boundaries, and inside a
// word only when the word alone is wider than the line, so nothing ever runs past the edge.
int WrappedTextHeight(const QFont &font, const QString &text, int width);
// Width in pixels of the widest line of the text, unwrapped.
int SingleLineWidth(const QFont &font, const QString &text);

// A read-only block of text painted with that wrapping ("&" is a plain character).
class WrappedLabel : public QWidget
{
public:
    explicit WrappedLabel(QWidget *parent = nullptr);

    void SetText(const QString &text);
    QString Text() const { return m_text; }
    // The height the text needs at the label's current width.
    int NeededHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace korvel
