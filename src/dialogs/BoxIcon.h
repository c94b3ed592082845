#pragma once

#include <QString>
#include <QWidget>

namespace korvel {

// The four pictures of the message box, drawn rather than loaded: "Critical" (a red disc with
// a cross), "Question" (a blue disc with "?"), "Exclamation" (an amber triangle with "!") and
// "Information" (a blue disc with "i").
class BoxIcon : public QWidget
{
public:
    explicit BoxIcon(QWidget *parent = nullptr);

    // The icon name of a style word (value & 240); empty for no icon.
    static QString NameOfStyle(int style);

    void SetName(const QString &name);
    QString Name() const { return m_name; }

    // Draws the named picture into the rectangle; nothing for an unknown name.
    static void Draw(QPainter &painter, const QRectF &rect, const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

} // namespace korvel
