#pragma once

#include <string>

namespace korvel {

// The report view as the page store sees it: a drawing area measured in twips. The teach
// window's report picture implements it (QtReportSurface); tests and benchmarks use their own.
class ReportSurface
{
public:
    virtual ~ReportSurface() = default;
    // Size of the drawing area.
    virtual int Width() = 0;
    virtual int Height() = 0;
    // Height of one line of the text in the view's font.
    virtual double TextHeight(const std::string &text) = 0;
    // Twips per device pixel of the view (15 at 96 dpi).
    virtual double TwipsPerPixel() = 0;
    // Places the drawing area inside its parent.
    virtual void Move(int left, int top, int width, int height) = 0;
    // Clears the area and has it painted again (through ReportWriter::Paint).
    virtual void Refresh() = 0;
    virtual void SetFocus() = 0;
};

// The vertical scroll bar beside the report view. Its value is the index of the first item
// shown. Lengths in twips.
class ReportScrollBar
{
public:
    virtual ~ReportScrollBar() = default;
    virtual int Value() = 0;
    virtual void SetValue(int value) = 0;
    virtual void SetMaximum(int maximum) = 0;
    // Steps below 1 are refused; the previous step stays.
    virtual void SetLargeChange(int step) = 0;
    virtual void SetSmallChange(int step) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual int Width() = 0;
    virtual void Move(int left, int top, int width, int height) = 0;
};

} // namespace korvel
