#pragma once

#include "automation/HostContext.h"
#include "monitors/Draw2DSegment.h"
#include "monitors/Draw2DWorld.h"
#include "monitors/MonitorHandlers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

// What the active tip display needs of the main window.
class TipWindow
{
public:
    virtual ~TipWindow() = default;
    // Posts a text command to the controller's queue.
    virtual void PostCommand(const std::string &command) = 0;
    // A machine property of the host; may throw NumberedError.
    virtual Variant MachineProperty(const std::string &name) = 0;
    // The tip text of the status bar.
    virtual void SetTipName(const Variant &name) = 0;
    // The red warning label across the probe picture.
    virtual void SetNoValidTips(const std::string &text) = 0;
};

// What the active tip display needs of the controller (the same signatures as the
// controller's machine interface, so that the controller can serve both).
class TipController
{
public:
    virtual ~TipController() = default;
    // Sends a controller command and waits until the host has carried it out; throws
    // NumberedError when it cannot be sent.
    virtual void AgentSendCommand(const Variant &line) = 0;
    // The common data object with the controller's status; null when there is none.
    virtual std::shared_ptr<korvel::CommonData> CommonData() = 0;
};

// The active tip display without its picture: on each tip change (monitor event 6) it reads the
// tip's offsets and, with an indexing head, its head angles from the configuration store and
// builds a wire-frame model of probe, head and stylus with an axis cross; ActiveTipHandler
// (monitors/ui) draws them on the probe picture. Clicks on the picture's edges turn and tilt the
// view. It also answers whether tip 0 is calibrated.
class ActiveTipHandlerLogic : public TipEvents
{
public:
    // Where a mouse position lies on the picture.
    enum class Region { Centre, Top, Bottom, Left, Right };

    ActiveTipHandlerLogic();
    ~ActiveTipHandlerLogic() override = default;

    virtual void Terminate();
    // Keeps the three, asks the controller for the current tip ("TQB GT") and builds the axis
    // cross. Returns true.
    bool Initialize(TipController *controller, TipWindow *window);
    // Event 6: kind 0 names the tip set; kinds 1, 3 and 4 select and show a tip.
    void ProcessData(const Variant &data) override;
    // Turns the view by 15 degrees (true: one way, false: the other).
    void Rotate(bool direction);
    // Tilts the view by 0.1 (true: up, false: down).
    void Elevate(bool direction);
    // Builds and shows the model of a tip; a failure leaves the picture empty.
    void SelectTip(const std::string &tipSet, const std::string &tip);
    // Mouse positions are in pixels of the picture.
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    // Whether the last mouse position was outside the centre of the picture.
    bool ViewChanged() const { return m_viewChanged; }
    // Applies the steps of the last press to the view.
    void UpdateView();
    // Whether the reference tip is calibrated (asks the controller on newer controllers).
    bool Tip0Calibrated();

    // The region of (x, y) on a picture w × h.
    static Region RegionAt(double x, double y, double w, double h);

    // Read-only state for the window and tests.
    int32_t Scale() const { return m_scale; }
    bool HeadAvailable() const { return m_head; }
    const std::string &TipSetName() const { return m_tipSet; }
    const std::string &TipName() const { return m_tipName; }
    double ViewAngle() const { return m_angle; }
    std::array<double, 3> ViewNormal() const { return {m_vx, m_vy, m_vz}; }
    bool DrawingReady() const { return m_drawingReady; }
    const Draw2DSegment &Axes() const { return m_axes; }
    const Draw2DSegment &Probe() const { return m_probe; }
    const Draw2DWorld &View() const { return m_view; }
    // The probe model for a tip (public so that it can be checked on its own).
    void BuildProbe(double ox, double oy, double oz, double size, bool head, double a, double b);

protected:
    // What the picture provides; without one, mouse positions are ignored, nothing is repainted
    // and the screen is taken as 1024 pixels of 15 twips.
    // Twips per pixel of the picture's screen.
    virtual double TwipsPerPixel() const { return 15; }
    // Width of the picture's screen in twips.
    virtual double ScreenWidthTwips() const { return 15360.0; }
    // Size of the picture in pixels; false without a picture.
    virtual bool PictureSize(double &width, double &height) const
    {
        (void)width, (void)height;
        return false;
    }
    // Shows the cursor that tells what a click in the region does.
    virtual void ShowRegionCursor(Region region) { (void)region; }
    // The model or the view changed: the picture is drawn again.
    virtual void Repaint() { }

private:
    void SetViewAngle(double angle);
    void ApplyView();
    // Runs a view change; when the view cannot be made the previous one is restored.
    template<typename Change>
    void ChangeView(Change &&change);
    bool CheckTip0Calibrated();
    void BuildAxes();

    TipController *m_controller = nullptr;
    TipWindow *m_window = nullptr;
    int32_t m_scale = 0;
    bool m_head = false;
    std::string m_tipSet = "Prbstrg";
    std::string m_tipName = "0";
    double m_angle = 0;
    double m_vx = 1, m_vy = 1, m_vz = 0.3;
    double m_elevationStep = 0;
    double m_sideStep = 0;
    bool m_viewChanged = false;
    bool m_drawingReady = false;
    bool m_tip0Calibrated = false;
    Draw2DWorld m_view;
    Draw2DSegment m_axes;
    Draw2DSegment m_probe;
};

} // namespace korvel
