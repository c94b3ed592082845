/*
 * Computes button sizes (twips) and font sizes (points) for a touch screen from the screen width,
 * and holds one process-wide instance. Initialize derives the pixel width and a scale factor,
 * picks font sizes by width band, asks the shell probe only above 800 pixels, and scales four base
 * sizes. The getters multiply those bases by the current aspect factors on each call, or return
 * fixed sizes when touch mode is off. Initialize turns touch mode on, so SetTouchScreen(false)
 * only has effect after it.
 */
#include "services/ScreenRes.h"

#include "automation/ComponentRegistry.h"
#include "automation/HostContext.h"
#include "automation/Variant.h"
#include "services/Contain.h"
#include "services/RegEntry.h"

#include <cmath>

namespace korvel {

namespace {

std::unique_ptr<ScreenRes> g_shared;

} // namespace

ScreenRes::ScreenRes()
    : m_shellProbe(&ScreenRes::ShellIsRunning)
{
}

int16_t ScreenRes::Round16(double value)
{
    return static_cast<int16_t>(RoundHalfEven(value));
}

// Example: Initialize(12000, 15) gives 800 pixels and a scale of 1.25, so command buttons are 675
// by 1031 and picture buttons are 1050 by 3000.
void ScreenRes::Initialize(int16_t iScreenWidth, int16_t iScreenTwips)
{
    // Zero or a negative value would divide by zero or give a negative width below, so 15 is used
    // instead.
    if (iScreenTwips <= 0)
        iScreenTwips = 15;
    m_twipsPerPixel = iScreenTwips;
    // Integer division truncates, for example 19200 / 15 = 1280 pixels.
    m_screenWidthPix = static_cast<int16_t>(iScreenWidth / iScreenTwips);
    m_xAspect = 1;
    m_yAspect = 1;
    // Single precision, as the sizes below are rounded from it.
    m_scaleFactor
        = static_cast<float>(m_screenWidthPix) / 640.0f * static_cast<float>(iScreenTwips) / 15.0f;

    if (m_screenWidthPix <= 640) {
        m_cmdButtonFontSize = 8;
        m_titleFontSize = 18;
        m_labelFontSize = 10;
    } else if (m_screenWidthPix <= 800) {
        m_cmdButtonFontSize = 12;
        m_titleFontSize = 22;
        m_labelFontSize = 10;
    } else {
        m_cmdButtonFontSize = 14;
        // An empty probe, as SetShellProbe with an empty function leaves, counts as the shell not
        // running.
        const bool shell = m_shellProbe && m_shellProbe();
        m_titleFontSize = shell ? 22 : 28;
        m_labelFontSize = shell ? 10 : 12;
    }

    m_cmdButtonBaseHeight = Round16(540.0f * m_scaleFactor);
    m_cmdButtonBaseWidth = Round16(825.0f * m_scaleFactor);
    m_picButtonBaseHeight = Round16(840.0f * m_scaleFactor);
    m_picButtonBaseWidth = Round16(2400.0f * m_scaleFactor);
    m_touchScreen = true;
}

int16_t ScreenRes::PicButtonHeight() const
{
    // The base size is never changed here, so setting the aspect again replaces the old factor
    // rather than compounding it.
    return Round16(static_cast<float>(m_picButtonBaseHeight) * m_yAspect);
}

int16_t ScreenRes::PicButtonWidth() const
{
    return Round16(static_cast<float>(m_picButtonBaseWidth) * m_xAspect);
}

int16_t ScreenRes::CmdButtonHeight() const
{
    // Without touch mode the size is fixed and ignores both the aspect and Initialize.
    return m_touchScreen ? Round16(static_cast<float>(m_cmdButtonBaseHeight) * m_yAspect) : 360;
}

int16_t ScreenRes::CmdButtonWidth() const
{
    return m_touchScreen ? Round16(static_cast<float>(m_cmdButtonBaseWidth) * m_xAspect) : 1200;
}

int16_t ScreenRes::CmdButtonFontSize() const
{
    return m_touchScreen ? m_cmdButtonFontSize : 8;
}

int16_t ScreenRes::LabelFontSize() const
{
    return m_touchScreen ? m_labelFontSize : 8;
}

int16_t ScreenRes::TitleFontSize() const
{
    return m_touchScreen ? m_titleFontSize : 10;
}

void ScreenRes::SetXAspect(float value)
{
    m_xAspect = value <= 0 ? 1.0f : value;
}

void ScreenRes::SetYAspect(float value)
{
    m_yAspect = value <= 0 ? 1.0f : value;
}

bool ScreenRes::ShellIsRunning()
{
    bool running = false;
    // No host installed: only the shell setting can tell.
    ContainedNumbered("ScreenRes.ShellIsRunning", [&] {
        auto server
            = ComponentRegistry::Instance().CreateAs<ContextServer>("MachineHost.Application");
        // Either context being present counts as running.
        running = server->GetContext("Korvel\\Online")
            || server->GetContext("Korvel\\Offline") != nullptr;
    });
    if (running)
        return true;
    try {
        RegEntry entry;
        entry.OpenKey("Common");
        return entry.GetString("StartupApp") == "Dalvino";
    } catch (const NumberedError &) {
        return false;
    }
}

ScreenRes *ScreenRes::Shared()
{
    return g_shared.get();
}

void ScreenRes::SetShared(std::unique_ptr<ScreenRes> screenRes)
{
    // Any previous instance is destroyed, so pointers that Shared() returned earlier no longer
    // point to a live object.
    g_shared = std::move(screenRes);
}

} // namespace korvel
