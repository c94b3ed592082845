/*
 * Walks every child widget of a window and collects one message for each control that is cut off.
 * CutOffControls skips hidden controls, separate windows and scrolled contents, and checks that
 * each remaining control lies inside its parent and inside the window. It then hands labels,
 * buttons, tab bars and group boxes to a checker that measures their text in the widget's font
 * against the rectangle the text is drawn in. ExpectNothingCutOff turns every collected message
 * into a test failure.
 */
#include "support/qt/CutOff.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace korvel::test {

namespace {

std::string Name(const QWidget *widget)
{
    return std::string(widget->metaObject()->className()) + " \""
        + widget->objectName().toStdString() + "\"";
}

std::string Size(QSize size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// A visible text without its mnemonic marks.
QString Shown(QString text)
{
    // A doubled ampersand stands for a literal one, so it is parked as a control character while
    // the single marks are removed: "Save && &Close" becomes "Save & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// True when the widget lies inside the viewport of a scroll area below window (its place is
// scrolled, not laid out).
bool Scrolled(const QWidget *widget, const QWidget *window)
{
    // The walk starts at the parent and stops at the window, so a viewport that is the window
    // itself or lies above it does not count as scrolling.
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget()))
            if (area->viewport() == w)
                return true;
    return false;
}

// The room of a label's text, and the text's own size in it.
void CheckLabel(const QLabel *label, std::vector<std::string> &found)
{
    const QString text = label->text();
    // Rich text is skipped because measuring the raw string would also count its markup.
    if (text.isEmpty() || label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    // Only a label with a buddy shows its ampersands as mnemonic marks, so only then are they
    // stripped before measuring.
    const QString shown = label->buddy() ? Shown(text) : text;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    const QFontMetrics metrics(label->font());
    QSize need;
    if (label->wordWrap()) {
        // The very tall rectangle leaves the wrapped text unbounded downwards, so the result is
        // the full height the text needs at the room's width.
        need = metrics
                   .boundingRect(QRect(0, 0, room.width(), 100000),
                                 Qt::TextWordWrap | label->alignment(), shown)
                   .size();
        // A word longer than the line is cut, not wrapped.
        for (const QString &word :
             shown.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            need.setWidth(std::max(need.width(), metrics.horizontalAdvance(word)));
    } else {
        // Without wrapping, each line keeps its full width, and the wide rectangle keeps the
        // measurement from clipping it.
        need = metrics.boundingRect(QRect(0, 0, 100000, 100000), label->alignment(), shown).size();
    }
    // The lines' own height: the gap under the last line is no part of its text.
    const int lines = std::max(
        1,
        static_cast<int>(std::lround(need.height() / static_cast<double>(metrics.lineSpacing()))));
    // For example, a bounding height of 51 with a line spacing of 17 rounds to 3 lines, and with a
    // font height of 15 that gives 45 pixels.
    need.setHeight(lines * metrics.height());
    if (need.width() > room.width() || need.height() > room.height())
        found.push_back(Name(label) + " needs " + Size(need) + " for \"" + shown.toStdString()
                        + "\" but has " + Size(room.size()));
}

void CheckButton(const QAbstractButton *button, std::vector<std::string> &found)
{
    const QString shown = Shown(button->text());
    if (shown.isEmpty())
        return;
    const QFontMetrics metrics(button->font());
    int room = 0;
    // For radio buttons and check boxes, the style's contents rectangle gives the room left for
    // the text beside the indicator.
    if (qobject_cast<const QRadioButton *>(button) || qobject_cast<const QCheckBox *>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<const QRadioButton *>(button);
        room = button->style()
                   ->subElementRect(radio ? QStyle::SE_RadioButtonContents
                                          : QStyle::SE_CheckBoxContents,
                                    &option, button)
                   .width();
    } else if (qobject_cast<const QPushButton *>(button)) {
        // A push button loses the icon width plus a 4 pixel gap: a 100 pixel contents width with a
        // 16 pixel icon leaves 80.
        room = button->contentsRect().width()
            - (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    } else {
        return; // a button that paints its own caption is judged by its own tests
    }
    int need = 0;
    // Each line of a multi-line caption is measured alone, and the widest line decides.
    for (const QString &line : shown.split(QLatin1Char('\n')))
        need = std::max(need, metrics.horizontalAdvance(line));
    if (need > room)
        found.push_back(Name(button) + " needs " + std::to_string(need) + " px for \""
                        + shown.toStdString() + "\" but has " + std::to_string(room));
}

void CheckTabs(const QTabBar *tabs, std::vector<std::string> &found)
{
    const QFontMetrics metrics(tabs->font());
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        const QRect tab = tabs->tabRect(i);
        const QString shown = Shown(tabs->tabText(i));
        // A tab whose rectangle reaches past the bar is reported even when its text would fit the
        // tab.
        if (!tabs->rect().contains(tab))
            found.push_back(Name(tabs) + " tab \"" + shown.toStdString()
                            + "\" lies outside the bar");
        // Tabs get the same icon allowance as push buttons, the icon width plus 4 pixels.
        const int icon = tabs->tabIcon(i).isNull() ? 0 : tabs->iconSize().width() + 4;
        const int need = metrics.horizontalAdvance(shown) + icon;
        if (need > tab.width())
            found.push_back(Name(tabs) + " tab needs " + std::to_string(need) + " px for \""
                            + shown.toStdString() + "\" but has " + std::to_string(tab.width()));
    }
}

void CheckGroup(const QGroupBox *group, std::vector<std::string> &found)
{
    const QString shown = Shown(group->title());
    if (shown.isEmpty())
        return;
    const int need = QFontMetrics(group->font()).horizontalAdvance(shown);
    // The title is measured against the whole width of the box, with nothing taken off for a frame
    // or a check indicator.
    if (need > group->width())
        found.push_back(Name(group) + " title needs " + std::to_string(need) + " px for \""
                        + shown.toStdString() + "\" but has " + std::to_string(group->width()));
}

} // namespace

std::vector<std::string> CutOffControls(QWidget *window)
{
    std::vector<std::string> found;
    if (!window)
        return found;
    // findChildren returns all descendants, not just direct children, so each nested control is
    // checked against its own parent.
    for (QWidget *child : window->findChildren<QWidget *>()) {
        // isVisibleTo judges visibility relative to the window, so a control is still checked
        // while the window itself is not shown.
        if (!child->isVisibleTo(window) || child->isWindow() || Scrolled(child, window))
            continue;
        QWidget *parent = child->parentWidget();
        if (!parent->rect().contains(child->geometry()))
            found.push_back(Name(child) + " at " + std::to_string(child->x()) + ","
                            + std::to_string(child->y()) + " " + Size(child->size())
                            + " leaves its parent " + Name(parent) + " of " + Size(parent->size()));
        const QRect inWindow(child->mapTo(window, QPoint(0, 0)), child->size());
        // A direct child was just checked against the window as its parent; deeper controls are
        // mapped into window coordinates so that each one that leaves the window is named itself.
        if (parent != window && !window->rect().contains(inWindow))
            found.push_back(Name(child) + " leaves the window");
        // Each control goes to at most one text checker; any other widget type gets only the two
        // geometry checks.
        if (auto *label = qobject_cast<QLabel *>(child))
            CheckLabel(label, found);
        else if (auto *button = qobject_cast<QAbstractButton *>(child))
            CheckButton(button, found);
        else if (auto *tabs = qobject_cast<QTabBar *>(child))
            CheckTabs(tabs, found);
        else if (auto *group = qobject_cast<QGroupBox *>(child))
            CheckGroup(group, found);
    }
    return found;
}

void ExpectNothingCutOff(QWidget *window, const std::string &what)
{
    for (const std::string &line : CutOffControls(window))
        ADD_FAILURE() << what << ": " << line;
}

} // namespace korvel::test
