/*
 * Places three word-wrapped labels, for the error's number, source and description, in a sidebar
 * panel whose size arrives in twips. Place first tries seven equal bands at the full face. If any
 * text overflows its band, it stacks the labels from the top at their text heights, shrinking the
 * face in steps of 5% until they fit or the 7-point floor is reached. Every change of text, font
 * or size runs Place again, starting from the full face.
 */
#include "teachwin/ErrorPanel.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr int32_t kErrorsTip = 44205;
// The smallest face a long error text is shrunk to.
constexpr double kSmallestPoints = 7.0;

} // namespace

ErrorPanel::ErrorPanel(QWidget *parent)
    : SidebarPanel(QStringLiteral("picErrors"), kErrorsTip, parent)
    , m_number(MakeLabel("lblErrorNum"))
    , m_source(MakeLabel("lblErrorSource"))
    , m_description(MakeLabel("lblErrorDescr"))
    , m_baseFont(font())
{
    // The labels get their faces at once; their geometry waits for PlaceLabels.
    ApplyFonts(1.0);
}

QLabel *ErrorPanel::MakeLabel(const char *name)
{
    auto *label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setMouseTracking(true);
    return label;
}

void ErrorPanel::Show(int32_t number, const std::string &source, const std::string &description)
{
    m_number->setText(QString::number(number));
    m_source->setText(QString::fromStdString(source));
    m_description->setText(QString::fromStdString(description));
    // The three texts are joined with blanks.
    setAccessibleDescription(m_number->text() + QLatin1Char(' ') + m_source->text()
                             + QLatin1Char(' ') + m_description->text());
    Place();
}

void ErrorPanel::Clear(const std::string &noError)
{
    m_number->clear();
    m_description->clear();
    m_source->setText(QString::fromStdString(noError));
    setAccessibleDescription(m_source->text());
    Place();
}

void ErrorPanel::SetLabelFont(const QFont &font)
{
    m_baseFont = font;
    Place();
}

void ErrorPanel::PlaceLabels(int widthTwips, int heightTwips, double twipsPerPixel)
{
    m_widthTwips = widthTwips;
    m_heightTwips = heightTwips;
    // A ratio of zero or less falls back to 15, so that Px never divides by zero.
    m_twipsPerPixel = twipsPerPixel > 0 ? twipsPerPixel : 15;
    Place();
}

void ErrorPanel::ApplyFonts(double scale)
{
    QFont face = m_baseFont;
    face.setPointSizeF(m_baseFont.pointSizeF() * scale);
    QFont bold = face;
    bold.setBold(true);
    m_description->setFont(face);
    m_source->setFont(bold);
    QFont large = bold;
    // At a base of 10 points the description is 10, the source 10 bold, and the number 15 bold.
    large.setPointSizeF(face.pointSizeF() * 1.5);
    m_number->setFont(large);
}

void ErrorPanel::Place()
{
    // Reset first, so that a panel that grew gets its full face back.
    ApplyFonts(1.0);
    if (PlaceInBands())
        return;
    const double points = m_baseFont.pointSizeF();
    double scale = 1.0;
    while (!PlaceStacked()) {
        // With a 10-point base the floor scale is 0.7, so there are at most six steps: 0.95 down
        // to 0.7. At the floor the loop ends, keeping the last stacked layout.
        const double next = std::max(scale - 0.05, kSmallestPoints / points);
        if (next >= scale)
            break;
        scale = next;
        ApplyFonts(scale);
    }
}

int ErrorPanel::Px(double twips) const
{
    // Twips are cut to whole twips before dividing; 100 twips at 15 give 7 pixels.
    return static_cast<int>(std::lround(static_cast<int>(twips) / m_twipsPerPixel));
}

int ErrorPanel::TextHeight(const QLabel *label)
{
    if (label->text().isEmpty())
        return 0;
    const QFontMetrics metrics(label->font());
    const QRect room(0, 0, std::max(1, label->width()), 100000);
    const int bounding
        = metrics.boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text()).height();
    // The wrapped height is turned into a line count: a 45-pixel box with a line spacing of 15
    // counts as 3 lines of font height.
    const int lines
        = std::max(1, static_cast<int>(std::lround(bounding / double(metrics.lineSpacing()))));
    return lines * metrics.height();
}

bool ErrorPanel::PlaceInBands()
{
    // With a height of 1400 twips, h is 200. The source takes 400 to 900 and the description
    // starts at 900, its band cut at the panel's bottom.
    const double h = m_heightTwips / 7.0;
    const int bottom = Px(m_heightTwips);
    bool fits = true;
    auto place = [&](QLabel *label, double top, double bandHeight) {
        const int y = Px(top);
        // Each label has 100 twips of margin on either side.
        label->setGeometry(Px(100), y, Px(std::max(0, m_widthTwips - 200)),
                           std::max(0, std::min(Px(bandHeight), bottom - y)));
        // All three labels are still placed when one overflows, but the band layout then fails as
        // a whole.
        fits = fits && TextHeight(label) <= label->height();
    };
    // The number's line is never lower than its bold, larger font: on a short panel it moves
    // up rather than losing its top.
    const double numberLine
        = std::lround((QFontMetrics(m_number->font()).height() + 2) * m_twipsPerPixel);
    const double numberHeight = std::max(h, numberLine);
    // With h 200 and a number line of 300, the top is min(100, 100) = 100. A line of 450 would
    // give -50, held at 0.
    const double numberTop = std::max(0.0, std::min(0.5 * h, 2 * h - numberHeight));
    place(m_number, numberTop, numberHeight);
    // The source's band ends where the description's begins, so that a long source is never
    // written under the description's first line.
    place(m_source, 2 * h, 2.5 * h);
    place(m_description, 4.5 * h, 3 * h);
    return fits;
}

bool ErrorPanel::PlaceStacked()
{
    const int left = Px(100);
    const int width = Px(std::max(0, m_widthTwips - 200));
    int y = 0;
    for (QLabel *label : {m_number, m_source, m_description}) {
        // The width is set first because TextHeight wraps at the label's current width.
        label->setGeometry(left, y, width, 1);
        // The number is one line of its large face plus 2 pixels, not a wrapped height.
        const int height = label == m_number && !label->text().isEmpty()
            ? QFontMetrics(label->font()).height() + 2
            : TextHeight(label);
        label->setGeometry(left, y, width, height);
        y += height;
    }
    // Succeeds when the stack ends within the panel's height.
    return y <= Px(m_heightTwips);
}

} // namespace korvel
