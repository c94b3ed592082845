#include "dialogs/modMessageBox.h"

#include "dialogs/frmInBox.h"
#include "dialogs/frmMessageBox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace korvel {

namespace {

bool g_messageTouch = false;
bool g_inputTouch = false;
// The open boxes of each kind, oldest first (a box shown while another waits is nested).
std::vector<QPointer<frmMessageBox>> g_messageBoxes;
std::vector<QPointer<frmInBox>> g_inputBoxes;

// Keeps a box in its list while it is shown.
template<typename Box>
class OpenBox
{
public:
    OpenBox(std::vector<QPointer<Box>> &list, Box *box)
        : m_list(list)
        , m_box(box)
    {
        m_list.push_back(box);
    }
    ~OpenBox()
    {
        m_list.erase(
            std::remove_if(m_list.begin(), m_list.end(),
                           [this](const QPointer<Box> &open) { return !open || open == m_box; }),
            m_list.end());
    }

private:
    std::vector<QPointer<Box>> &m_list;
    Box *m_box;
};

template<typename Box>
void CloseAll(const std::vector<QPointer<Box>> &list)
{
    // Newest first: an outer box's wait ends once the boxes shown inside it have.
    const std::vector<QPointer<Box>> open(list.rbegin(), list.rend());
    for (const QPointer<Box> &box : open)
        if (box)
            box->CloseBox();
}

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
    const OpenBox<frmMessageBox> shown(g_messageBoxes, &box);
    return box.Initialize(text, style.value_or(0), TitleOrProgram(title), g_messageTouch);
}

std::string ShowInputBox(const std::string &text, std::optional<int16_t> style,
                         std::optional<std::string> title)
{
    DefaultPointer pointer;
    frmInBox box;
    const OpenBox<frmInBox> shown(g_inputBoxes, &box);
    return box.Initialize(text, style.value_or(0), TitleOrProgram(title), g_inputTouch);
}

void CloseMessageBox()
{
    CloseAll(g_messageBoxes);
}

void CloseInputBox()
{
    CloseAll(g_inputBoxes);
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
