#pragma once

#include "automation/HostContext.h"
#include "monitors/MonitorHandlers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

// What the position readout needs of the main window.
class PositionWindow
{
public:
    virtual ~PositionWindow() = default;
    // Hides the error and probe panels and shows the position panel.
    virtual void ShowXYZ() = 0;
};

// The machine position readout without its picture. Each monitor event 4 carries, per axis, only
// the changed trailing characters of a nine-character display value (sent in reverse order),
// optionally the axis status and, with X, the length unit; the readout keeps the last known text
// of each axis, merges the update and builds one line per axis. XYZHandler (monitors/ui) draws
// the lines.
class XYZHandlerLogic : public PositionEvents
{
public:
    enum Axis { kX = 0, kY = 1, kZ = 2, kFourth = 3 };

    XYZHandlerLogic();
    ~XYZHandlerLogic() override = default;

    // Clears the values and keeps the window. Returns true.
    bool Initialize(std::shared_ptr<HostContext> context, PositionWindow *window);
    // Releases the window.
    virtual void Terminate();
    void Resize() { }
    // Merges the update, rebuilds the lines and repaints; a "SET" in the X, Y or Z line brings
    // the position panel to the front and raises the one-shot zero request.
    void ProcessData(const std::string &sXYZ) override;
    // True exactly once after "SET" was first seen.
    bool SetZeros();

    const std::string &ValueText(Axis axis) const { return m_values[axis]; }
    const std::string &StatusText(Axis axis) const { return m_status[axis]; }
    const std::string &UnitText() const { return m_unit; }
    const std::string &DisplayLine(Axis axis) const { return m_lines[axis]; }
    int16_t ZeroSetState() const { return m_zeroSetState; }

    // The decimal separator of the user's locale, read when the handler is made; tests and
    // settings may replace it.
    const std::string &DecimalSeparator() const { return m_decimalSeparator; }
    void SetDecimalSeparator(const std::string &separator) { m_decimalSeparator = separator; }

protected:
    // The lines changed: the picture showing them is drawn again.
    virtual void Repaint() { }

private:
    void ParsePositionText(const std::string &sXYZ);
    void UpdateXField(const char *field, size_t n);
    void UpdateAxisField(Axis axis, const char *field, size_t n);
    static void ReverseText(const char *field, size_t n, std::string &into);
    void BuildLines();

    std::shared_ptr<HostContext> m_context;
    PositionWindow *m_window = nullptr;
    std::array<std::string, 4> m_values;
    std::array<std::string, 4> m_status;
    std::array<std::string, 4> m_lines;
    std::string m_unit;
    std::string m_decimalSeparator = ".";
    int16_t m_zeroSetState = 0;
};

} // namespace korvel
