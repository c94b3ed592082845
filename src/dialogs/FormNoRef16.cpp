/*
 * Builds a fixed-size modal dialog with four word-wrapped resource lines stacked above three equal
 * buttons that return 1, 2 and 3. All sizing happens once in the constructor, from the ScreenRes
 * command-button metrics and the dialog screen; DisplayForm only focuses the first button and runs
 * exec. Enter and Escape both end on the Part button, and closing the window any other way is
 * ignored.
 */
#include "dialogs/FormNoRef16.h"

#include "dialogs/DialogScreen.h"
#include "dialogs/WrappedText.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace korvel {

FormNoRef16::FormNoRef16(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    setWindowTitle(QString::fromStdString(GetResString(44315)));
    for (int32_t id : {44264, 44312, 44313, 44314}) {
        auto *line = new QLabel(QString::fromStdString(GetResString(id)), this);
        line->setWordWrap(true);
        m_lines.append(line);
    }
    m_part = new QPushButton(QString::fromStdString(GetResString(44316)), this);
    m_fixture = new QPushButton(QString::fromStdString(GetResString(44317)), this);
    m_continue = new QPushButton(QString::fromStdString(GetResString(44318)), this);
    connect(m_part, &QPushButton::clicked, this, [this] { Choose(1); });
    connect(m_fixture, &QPushButton::clicked, this, [this] { Choose(2); });
    connect(m_continue, &QPushButton::clicked, this, [this] { Choose(3); });
    for (QPushButton *button : {m_part, m_fixture, m_continue})
        button->setAutoDefault(false);
    // Auto-default is off on all three buttons, so moving focus between them never takes the
    // default away from Part.
    m_part->setDefault(true);

    SetFormFont(this);
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    QFont labelFont = font();
    labelFont.setPointSize(screenRes.LabelFontSize());
    // 1.5 command buttons wide, or wider where a translation needs it.
    int buttonWidth = DialogPixels(static_cast<int>(std::lround(screenRes.CmdButtonWidth() * 1.5)));
    const int buttonHeight = DialogPixels(screenRes.CmdButtonHeight());
    const QFontMetrics buttonMetrics(labelFont);
    for (QPushButton *button : {m_part, m_fixture, m_continue})
        buttonWidth = std::max(buttonWidth,
                               buttonMetrics.horizontalAdvance(button->text())
                                   + 2 * buttonMetrics.averageCharWidth());

    // The dialog is as wide as its longest line needs, within the screen, and at least as wide
    // as the three buttons with their gaps.
    const int margin = DialogPixels(240);
    int textWidth = 0;
    for (QLabel *line : m_lines) {
        line->setFont(labelFont);
        textWidth = std::max(textWidth, SingleLineWidth(labelFont, line->text()) + 4);
    }
    const int maxText = DialogScreen().widthPixels - DialogPixels(3000);
    // Lines longer than the screen width less 3000 twips wrap below. The width is at least three
    // buttons with four margins, and at least 5400 twips.
    const int width = std::max({std::min(textWidth, maxText) + 2 * margin,
                                3 * buttonWidth + 4 * margin, DialogPixels(5400)});
    int top = margin;
    for (QLabel *line : m_lines) {
        const int height = WrappedTextHeight(labelFont, line->text(), width - 2 * margin);
        line->setGeometry(margin, top, width - 2 * margin, height);
        top += height + DialogPixels(120);
    }
    // top already ends with a 120-twip gap. The buttons sit at top plus one button height, which
    // leaves 0.4 of a button height below them.
    const int height = static_cast<int>(std::lround(top + buttonHeight * 2.4));
    // The leftover width is split into four equal gaps, at both edges and between the buttons. An
    // 804-pixel width with 200-pixel buttons gives gaps of 51.
    const int gap = static_cast<int>(std::lround((width - 3.0 * buttonWidth) / 4.0));
    const int buttonTop = static_cast<int>(std::lround(height - 1.4 * buttonHeight));
    int left = gap;
    for (QPushButton *button : {m_part, m_fixture, m_continue}) {
        button->setFont(labelFont);
        button->setGeometry(left, buttonTop, buttonWidth, buttonHeight);
        left += buttonWidth + gap;
    }
    setFixedSize(width, height);
    CenterOnDialogScreen(this);
}

// done(choice) makes exec return the choice, and m_closing lets the close go through.
void FormNoRef16::Choose(int16_t choice)
{
    m_choice = choice;
    m_closing = true;
    done(choice);
}

int16_t FormNoRef16::DisplayForm()
{
    m_part->setFocus(Qt::OtherFocusReason);
    exec();
    return m_choice;
}

void FormNoRef16::reject()
{
    // cmdPart is also the cancel button.
    m_part->click();
}

void FormNoRef16::closeEvent(QCloseEvent *event)
{
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

} // namespace korvel
