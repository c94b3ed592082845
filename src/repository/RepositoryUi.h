#pragma once

#include <QCheckBox>
#include <QRadioButton>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>

class QAbstractItemView;
class QAbstractButton;
class QFont;
class QWidget;

namespace korvel {

// Small helpers the repository dialogs share.

// A localised text as a QString; with arguments, GetResStringFormat.
QString ResText(int32_t id);
QString ResText(int32_t id, const std::string &argument0);
QString ResText(int32_t id, const std::string &argument0, const std::string &argument1);

// A file system name or path (bytes) for the screen: valid UTF-8 as it is, other bytes as the
// replacement character.
QString DisplayPath(const std::string &bytes);

// "Touchscreen" of "Korvel\Settings".
bool TouchScreenConfigured();
// "RepositoryRoot" of "Korvel\Settings" (else of "Common"), trailing "/" removed (not from "/").
std::string ConfiguredRepositoryRoot();

// The height of a list row and the width of a scroll bar that a gloved finger can hit, in
// pixels on the dialog screen, for a view using the font.
int FingerSize(const QFont &font);
// Rows at least FingerSize high, scroll bars FingerSize wide, icons to match.
void MakeFingerFriendly(QAbstractItemView *view);

// The width every button of a row gets: the metrics' width w (pixels) or, where a caption needs
// more, the widest caption with a margin.
int RowButtonWidth(int w, std::initializer_list<QAbstractButton *> buttons);

// An option button and a check box that take a tap anywhere on their row, not only on the
// indicator and the caption: a gloved finger does not aim that well.
class TouchRadioButton : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }
};

class TouchCheckBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }
};

} // namespace korvel
