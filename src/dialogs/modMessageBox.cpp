#include "dialogs/modMessageBox.h"

#include "dialogs/frmInBox.h"
#include "dialogs/frmMessageBox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace korvel {

namespace {

bool g_messageTouch = false;
bool g_inputTouch = false;
QPointer<frmMessageBox> g_messageBox;
QPointer<frmInBox> g_inputBox;

std::string TitleOrProgram(const std::optional<std::string> &title)
{
    if (title)
        return *title;
    return QCoreApplication::applicationName().toStdString();
}

// The default pointer while a box is up; the caller's pointer afterwards.
class DefaultPointer
{
public:
    DefaultPointer() { QGuiApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~DefaultPointer() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

int16_t ShowMessageBox(const std::string &text, std::optional<int16_t> style,
                       std::optional<std::string> title)
{
    DefaultPointer pointer;
    frmMessageBox box;
    g_messageBox = &box;
    return box.Initialize(text, style.value_or(0), TitleOrProgram(title), g_messageTouch);
}

std::string ShowInputBox(const std::string &text, std::optional<int16_t> style,
                         std::optional<std::string> title)
{
    DefaultPointer pointer;
    frmInBox box;
    g_inputBox = &box;
    return box.Initialize(text, style.value_or(0), TitleOrProgram(title), g_inputTouch);
}

void CloseMessageBox()
{
    if (g_messageBox)
        g_messageBox->CloseBox();
}

void CloseInputBox()
{
    if (g_inputBox)
        g_inputBox->CloseBox();
}

void SetMessageBoxTouch(bool touch)
{
    g_messageTouch = touch;
}

void SetInputBoxTouch(bool touch)
{
    g_inputTouch = touch;
}

bool MessageBoxTouch()
{
    return g_messageTouch;
}

bool InputBoxTouch()
{
    return g_inputTouch;
}

} // namespace korvel
