/*
 * Sets up the editor's modal dialogs: the shared layout sizes, the run-check list dialog, and the
 * entry points ShowModifyDialog and ShowRunCheck. Each entry point calls its hook when one is set,
 * and otherwise builds and runs the real dialog. The hooks live in function-local statics, so
 * setting one affects every later call until it is reset with nullptr.
 */
#include "teachwin/EditorDialogs.h"

#include "dialogs/DialogScreen.h"
#include "dialogs/WrappedText.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "services/ui/FormHelpers.h"
#include "teachwin/EditorTexts.h"
#include "teachwin/FormMain.h"
#include "teachwin/FormModify.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace korvel {

EditorDialogMetrics LayOutEditorDialog(QWidget *form, std::initializer_list<QPushButton *> buttons)
{
    // The form's font is set first, because labelFont is copied from it.
    SetFormFont(form);
    ScreenRes screenRes;
    PrepareScreenRes(screenRes);
    EditorDialogMetrics sizes;
    sizes.labelFont = form->font();
    sizes.labelFont.setPointSize(screenRes.LabelFontSize());
    sizes.screen = DialogScreen();
    // The 240 and 120 are twips, converted to pixels for this screen.
    sizes.margin = DialogPixels(240);
    sizes.gap = DialogPixels(120);
    sizes.buttonHeight = DialogPixels(screenRes.CmdButtonHeight());
    sizes.buttonWidth = DialogPixels(screenRes.CmdButtonWidth());
    const QFontMetrics metrics(sizes.labelFont);
    // Each button's caption widens the shared width to its text plus one average character on each
    // side. For example, a 90-pixel caption with 7-pixel average characters needs 104.
    for (QPushButton *button : buttons) {
        button->setFont(sizes.labelFont);
        sizes.buttonWidth
            = std::max(sizes.buttonWidth,
                       metrics.horizontalAdvance(button->text()) + 2 * metrics.averageCharWidth());
    }
    return sizes;
}

namespace {

ModifyDialogHook &ModifyHook()
{
    // Created on first use and shared by all calls. An empty hook means the real dialog is used.
    static ModifyDialogHook hook;
    return hook;
}

RunCheckHook &CheckHook()
{
    static RunCheckHook hook;
    return hook;
}

QString Text(int32_t id)
{
    return QString::fromStdString(GetResString(id));
}

} // namespace

void SetModifyDialogHook(ModifyDialogHook hook)
{
    ModifyHook() = std::move(hook);
}

void SetRunCheckHook(RunCheckHook hook)
{
    CheckHook() = std::move(hook);
}

std::string ShowModifyDialog(FormMain &window, const std::string &line)
{
    // A set hook gives the answer, and no dialog is built.
    if (ModifyHook())
        return ModifyHook()(window, line);
    FormModify dialog(
        window.DebugObj(), [&window] { window.SignalPartChanged(); }, &window);
    return dialog.ShowModify(line);
}

RunCheckDialog::RunCheckDialog(const std::vector<RunWarning> &warnings, bool forRun,
                               std::function<void(int32_t)> select, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_intro(new QLabel(Text(warnings.empty() ? kTextCheckClean : kTextCheckIntro), this))
    , m_list(new QListWidget(this))
    , m_run(new QPushButton(Text(forRun ? kTextRunAnyway : 40004), this))
    , m_cancel(new QPushButton(Text(40005), this))
    , m_select(std::move(select))
{
    setObjectName(QStringLiteral("RunCheckDialog"));
    setModal(true);
    setWindowTitle(Text(kTextCheckTitle));
    m_intro->setWordWrap(true);
    for (const RunWarning &warning : warnings) {
        auto *item = new QListWidgetItem(QString::fromStdString(warning.text), m_list);
        // Each item carries its editor line as user data, where 0 marks a place in another
        // procedure.
        item->setData(Qt::UserRole, warning.line);
    }
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    // Cancel exists only for a run, where it is the default so that Enter cancels rather than
    // runs. Without a run, Run is the default.
    m_cancel->setVisible(forRun);
    m_cancel->setDefault(forRun);
    m_run->setDefault(!forRun);
    connect(m_run, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int32_t line = item->data(Qt::UserRole).toInt();
        if (line > 0 && m_select)
            m_select(line);
    });

    const EditorDialogMetrics sizes = LayOutEditorDialog(this, {m_run, m_cancel});
    const QFont &labelFont = sizes.labelFont;
    const QFontMetrics metrics(labelFont);
    const DialogScreenSize &screen = sizes.screen;
    const int margin = sizes.margin;
    const int gap = sizes.gap;
    const int buttonHeight = sizes.buttonHeight;
    const int buttonWidth = sizes.buttonWidth;
    // The dialog takes three quarters of the screen's width and two thirds of its height; a 1280
    // by 800 screen gives 960 by 533.
    const int width = screen.widthPixels * 3 / 4;
    const int textWidth = width - 2 * margin;
    m_intro->setFont(labelFont);
    const int introHeight = WrappedTextHeight(labelFont, m_intro->text(), textWidth);
    m_intro->setGeometry(margin, margin, textWidth, introHeight);
    m_list->setFont(labelFont);
    // Spacing of a third of a text line sets wrapped entries apart.
    m_list->setSpacing(metrics.height() / 3);
    const int height = screen.heightPixels * 2 / 3;
    const int listTop = margin + introHeight + gap;
    const int buttonTop = height - margin - buttonHeight;
    // The list fills the height between the intro and the buttons, with a gap on each side.
    m_list->setGeometry(margin, listTop, textWidth, buttonTop - gap - listTop);
    m_cancel->setGeometry(width - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    // For a run, Run sits one gap to the left of Cancel. Otherwise it takes Cancel's place at the
    // right edge, since Cancel is hidden.
    m_run->setGeometry(width - margin - (forRun ? 2 * buttonWidth + gap : buttonWidth), buttonTop,
                       buttonWidth, buttonHeight);
    setFixedSize(width, height);
    CenterOnDialogScreen(this);
}

bool ShowRunCheck(QWidget *parent, const std::vector<RunWarning> &warnings, bool forRun,
                  const std::function<void(int32_t)> &select)
{
    if (CheckHook())
        return CheckHook()(warnings, forRun, select);
    RunCheckDialog dialog(warnings, forRun, select, parent);
    // Accepted means Run anyway was pressed, or the only button when not running.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace korvel
