/*
 * Keeps a four-line axis position readout in step with position text and paints it. Each field in
 * that text starts at a marker 'a' to 'd' and holds its characters reversed. ProcessData parses a
 * message, rebuilds the lines, asks the picture to repaint, and when one of the first three lines
 * contains "SET" it shows the window's XYZ panel and arms the zero-set state that SetZeros
 * consumes. Values survive between messages, so short fields update only the changed tail.
 * Initialize and Terminate attach and detach the context, window and picture; Paint falls back to
 * a default font and black when no picture is set.
 */
#include "monitors/XYZHandler.h"

#include "services/Contain.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Nine value characters; a tenth is the axis status, and an eleventh is the unit, which only the X
// field carries.
constexpr size_t kValueLength = 9;
// Pixel tops of the four lines, 30 apart.
constexpr int kLineTops[4] = {4, 34, 64, 94};

// Case-insensitive search anywhere in the line; e.g. "sEt 12.5" matches.
bool ContainsSet(const std::string &line)
{
    for (size_t i = 0; i + 3 <= line.size(); ++i) {
        if ((line[i] == 'S' || line[i] == 's') && (line[i + 1] == 'E' || line[i + 1] == 'e')
            && (line[i + 2] == 'T' || line[i + 2] == 't'))
            return true;
    }
    return false;
}

} // namespace

XYZHandler::XYZHandler()
{
    // An empty locale decimal point keeps the member's initial separator.
    const QString point = QLocale().decimalPoint();
    if (!point.isEmpty())
        m_decimalSeparator = point.toStdString();
}

QFont XYZHandler::ReadoutFont()
{
    QFont font(QStringLiteral("Courier New"), 18, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

bool XYZHandler::Initialize(std::shared_ptr<HostContext> context, PositionWindow *window,
                            QWidget *picture)
{
    // Values are cleared, while status and unit are kept; the result is always true.
    for (auto &value : m_values)
        value.clear();
    m_context = std::move(context);
    m_window = window;
    m_picture = picture;
    if (picture)
        picture->setFont(ReadoutFont());
    return true;
}

void XYZHandler::Terminate()
{
    m_picture = nullptr;
    m_window = nullptr;
    m_context.reset();
}

void XYZHandler::ReverseText(const char *field, size_t n, std::string &into)
{
    // E.g. the field "321" is stored as "123".
    into.assign(std::reverse_iterator(field + n), std::reverse_iterator(field));
}

void XYZHandler::UpdateAxisField(Axis axis, const char *field, size_t n)
{
    std::string &value = m_values[axis];
    // An empty field leaves the value as it is.
    if (n == 0)
        return;
    if (n <= 8) {
        // Only the trailing characters that changed are sent.
        const size_t keep = value.size() > n ? value.size() - n : 0;
        value.resize(keep);
        value.append(std::reverse_iterator(field + n), std::reverse_iterator(field));
        return;
    }
    // Nine or more characters replace the whole value from the first nine; a tenth character sets
    // the status.
    ReverseText(field, kValueLength, value);
    if (n >= 10)
        m_status[axis].assign(1, field[9]);
}

void XYZHandler::UpdateXField(const char *field, size_t n)
{
    UpdateAxisField(kX, field, n);
    // Only an eleven-character X field sets the unit shared by all lines: 'i' gives "in", 'm'
    // gives "mm", and anything else a blank.
    if (n == 11) {
        switch (field[10]) {
        case 'i':
            m_unit = "in";
            break;
        case 'm':
            m_unit = "mm";
            break;
        default:
            m_unit = " ";
            break;
        }
    }
}

void XYZHandler::ParsePositionText(const std::string &sXYZ)
{
    size_t positions[4];
    // Only the first occurrence of each marker counts.
    for (int axis = 0; axis < 4; ++axis)
        positions[axis] = sXYZ.find(static_cast<char>('a' + axis));
    for (int axis = 0; axis < 4; ++axis) {
        const size_t start = positions[axis];
        if (start == std::string::npos)
            continue;
        // A field runs to the nearest marker found after it, or to the end.
        size_t end = sXYZ.size();
        // E.g. in "a<9 chars>b<3 chars>" X gets nine characters and Y a three-character partial
        // update.
        for (size_t other : positions)
            if (other != std::string::npos && other > start && other < end)
                end = other;
        const char *field = sXYZ.data() + start + 1;
        const size_t n = end - start - 1;
        if (axis == kX)
            UpdateXField(field, n);
        else
            UpdateAxisField(static_cast<Axis>(axis), field, n);
    }
}

void XYZHandler::BuildLines()
{
    // E.g. status "M", value "12.500", unit "mm" and separator "," give "M 12,500 mm". Only the
    // first '.' is replaced, and lines whose status is a single blank keep their '.'.
    const bool localSeparator = m_decimalSeparator != ".";
    for (int axis = 0; axis < 4; ++axis) {
        const std::string &status = m_status[axis];
        std::string &line = m_lines[axis];
        line.assign(status);
        line += ' ';
        line += m_values[axis];
        // An axis without a status (a machine without a fourth axis) shows no unit.
        if (!status.empty() && status != " " && status != "A" && status != "W") {
            line += ' ';
            line += m_unit;
        }
        if (localSeparator && status != " ") {
            const size_t point = line.find('.');
            if (point != std::string::npos)
                line.replace(point, 1, m_decimalSeparator);
        }
    }
}

void XYZHandler::ProcessData(const std::string &sXYZ)
{
    // A malformed update is dropped; the previous values stay on the panel.
    Contained("XYZHandler.ProcessData", [&] {
        ParsePositionText(sXYZ);
        BuildLines();
        if (m_picture)
            m_picture->update();
        for (int axis = kX; axis <= kZ; ++axis) {
            if (ContainsSet(m_lines[axis])) {
                if (m_window)
                    m_window->ShowXYZ();
                // Only state 0 is armed to 1; state 2 is left as it is here.
                if (m_zeroSetState == 0)
                    m_zeroSetState = 1;
                break;
            }
        }
    });
}

bool XYZHandler::SetZeros()
{
    // Returns true only from state 1, which it moves to 2, so a second call returns false.
    if (m_zeroSetState != 1)
        return false;
    m_zeroSetState = 2;
    return true;
}

void XYZHandler::Paint(QPainter &painter)
{
    if (!painter.device())
        return;
    const int width = m_picture ? m_picture->width() : painter.device()->width();
    const int height = m_picture ? m_picture->height() : painter.device()->height();
    painter.setFont(m_picture ? m_picture->font() : ReadoutFont());
    painter.setPen(m_picture ? m_picture->palette().color(QPalette::WindowText) : Qt::black);
    const QFontMetrics metrics(painter.font());
    const QString xLine = QString::fromStdString(m_lines[kX]);
    // All four lines share the left edge that centres the X line, so the columns line up; each
    // text area is at least 1 pixel wide and high.
    const int left
        = static_cast<int>(std::lround((width - metrics.horizontalAdvance(xLine)) / 2.0));
    for (int axis = 0; axis < 4; ++axis) {
        const int top = kLineTops[axis];
        const QRect area(left, top, std::max(width - left, 1), std::max(height - top, 1));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         axis == kX ? xLine : QString::fromStdString(m_lines[axis]));
    }
}

} // namespace korvel
