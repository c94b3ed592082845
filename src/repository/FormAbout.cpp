/*
 * Builds the modal About dialog: program name, description, version, Qt versions and licence in
 * one column, sized from the screen resolution settings, with OK closing it as accepted.
 */
#include "repository/FormAbout.h"

#include "dialogs/DialogScreen.h"
#include "repository/RepositoryUi.h"
#include "services/ScreenRes.h"
#include "services/ui/FormHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

#include <algorithm>

#ifndef KORVEL_VERSION
#error "KORVEL_VERSION comes from the build"
#endif

namespace korvel {

namespace {

constexpr const char *kProgramName = "KorvelTeacher";

} // namespace

const char *ProgramVersion()
{
    // The version string is fixed at build time; the build stops when KORVEL_VERSION is not
    // defined.
    return KORVEL_VERSION;
}

FormAbout::FormAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    setWindowTitle(ResText(40616, kProgramName));
    m_name = new QLabel(QString::fromLatin1(kProgramName), this);
    m_description = new QLabel(ResText(40626), this);
    m_version = new QLabel(ResText(40617, ProgramVersion()), this);
    // Shows both the Qt version compiled against and the one loaded at run time.
    m_qt = new QLabel(ResText(40618, QT_VERSION_STR, qVersion()), this);
    m_licence = new QLabel(ResText(40619), this);
    m_ok = new QPushButton(ResText(40004), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    for (QLabel *label : {m_description, m_licence})
        label->setWordWrap(true);

    SetFormFont(this);
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    QFont labelFont = font();
    labelFont.setPointSize(screenRes.LabelFontSize());
    for (QLabel *label : {m_description, m_version, m_qt, m_licence})
        label->setFont(labelFont);
    QFont title = font();
    title.setPointSize(screenRes.TitleFontSize());
    title.setBold(true);
    m_name->setFont(title);
    QFont commandFont = font();
    commandFont.setPointSize(screenRes.CmdButtonFontSize());
    m_ok->setFont(commandFont);
    // RowButtonWidth may widen the standard button width to fit the OK caption.
    const int w = RowButtonWidth(DialogPixels(screenRes.CmdButtonWidth()), {m_ok});
    m_ok->setFixedSize(w, DialogPixels(screenRes.CmdButtonHeight()));

    const int margin = DialogPixels(240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(DialogPixels(90));
    layout->addWidget(m_name);
    layout->addWidget(m_description);
    layout->addSpacing(DialogPixels(120));
    layout->addWidget(m_version);
    layout->addWidget(m_qt);
    layout->addWidget(m_licence);
    layout->addSpacing(DialogPixels(120));
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    // Half the screen width, but at least 5400 twips and at most the full width.
    const int width = std::clamp(DialogScreen().widthPixels / 2, DialogPixels(5400),
                                 DialogScreen().widthPixels);
    setFixedWidth(width);
    // The height is taken from the layout at the fixed width, so the two word-wrapped labels get
    // the lines they need; when the layout gives no height for that width, its size hint is used.
    setFixedHeight(layout->heightForWidth(width) > 0 ? layout->heightForWidth(width)
                                                     : layout->sizeHint().height());
    CenterOnDialogScreen(this);
}

} // namespace korvel
