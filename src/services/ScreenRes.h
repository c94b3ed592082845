#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace korvel {

// Sizes of buttons and fonts computed from the screen width, for touch screens of every size.
// Lengths in twips (1/1440 inch), font sizes in points. The widget side (applying the sizes to
// buttons and labels) is in services/ui/ScreenResWidgets.h.
class ScreenRes
{
public:
    // Decides whether the workstation shell is running (host online or offline, or the shell is
    // "Dalvino"): then titles and labels stay smaller above 800 pixels. The default asks the
    // context server "MachineHost.Application" and the configuration store.
    using ShellProbe = std::function<bool()>;

    ScreenRes();

    // iScreenWidth: screen width in twips; iScreenTwips: twips per pixel.
    void Initialize(int16_t iScreenWidth, int16_t iScreenTwips);

    int16_t ScreenWidthPix() const { return m_screenWidthPix; }
    int16_t PicButtonHeight() const;
    int16_t PicButtonWidth() const;
    int16_t CmdButtonHeight() const;
    int16_t CmdButtonWidth() const;
    int16_t CmdButtonFontSize() const;
    int16_t LabelFontSize() const;
    int16_t TitleFontSize() const;
    float XAspect() const { return m_xAspect; }
    float YAspect() const { return m_yAspect; }
    // A value of 0 or less is stored as 1.
    void SetXAspect(float value);
    void SetYAspect(float value);
    float SCALEFACTOR() const { return m_scaleFactor; }
    bool TouchScreen() const { return m_touchScreen; }
    void SetTouchScreen(bool value) { m_touchScreen = value; }
    // Twips per pixel given to Initialize (15 until then).
    int16_t TwipsPerPixel() const { return m_twipsPerPixel; }

    // Replaces the shell probe (tests; programs that know the answer).
    void SetShellProbe(ShellProbe probe) { m_shellProbe = std::move(probe); }
    // The default probe: the online or offline host context exists, or "StartupApp" of "Common"
    // is "Dalvino".
    static bool ShellIsRunning();

    // The process-wide instance of the teach window, made by the start-up routine.
    static ScreenRes *Shared();
    static void SetShared(std::unique_ptr<ScreenRes> screenRes);

private:
    static int16_t Round16(double value);

    int16_t m_screenWidthPix = 0;
    int16_t m_twipsPerPixel = 15;
    float m_scaleFactor = 0;
    float m_xAspect = 1;
    float m_yAspect = 1;
    bool m_touchScreen = false;
    int16_t m_cmdButtonFontSize = 8;
    int16_t m_labelFontSize = 8;
    int16_t m_titleFontSize = 10;
    int16_t m_cmdButtonBaseHeight = 0;
    int16_t m_cmdButtonBaseWidth = 0;
    int16_t m_picButtonBaseHeight = 0;
    int16_t m_picButtonBaseWidth = 0;
    ShellProbe m_shellProbe;
};

} // namespace korvel
