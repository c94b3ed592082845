#pragma once

#include "automation/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

// The printer object as the report and the program listing use it. Lengths are in twips,
// colours are RGB values (0x0000FF is red). The first output opens the document; EndDoc sends it.
class PrinterObject : public virtual AutomationObject
{
public:
    virtual void SetFontName(const std::string &name) = 0;
    virtual std::string FontName() = 0;
    virtual void SetFontSize(double points) = 0;
    virtual double FontSize() = 0;
    // Height and width of the printable area of a page.
    virtual double ScaleHeight() = 0;
    virtual double ScaleWidth() = 0;
    // Height of the text in the current font.
    virtual double TextHeight(const std::string &text) = 0;
    virtual double TextWidth(const std::string &text) = 0;
    virtual void SetCurrentX(double x) = 0;
    virtual void SetCurrentY(double y) = 0;
    virtual double CurrentX() = 0;
    virtual double CurrentY() = 0;
    virtual void SetForeColor(int32_t rgb) = 0;
    virtual int32_t ForeColor() = 0;
    // Prints the text at the current position and moves to the start of the next line.
    virtual void PrintLine(const std::string &text) = 0;
    // Draws the picture file at (x, y); a width or height of 0 or less means its own size.
    virtual void PaintPicture(const std::string &pictureFile, double x, double y, double width = 0,
                              double height = 0)
        = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Device name of the printer this object prints on.
    virtual std::string DeviceName() = 0;
};

// The system's printers: which are installed, which is current, and the printer object on it.
class PrinterSystem : public virtual AutomationObject
{
public:
    virtual std::vector<std::string> InstalledPrinters() = 0;
    virtual std::string CurrentPrinter() = 0;
    // False when no installed printer has that device name.
    virtual bool SetCurrentPrinter(const std::string &deviceName) = 0;
    virtual std::shared_ptr<PrinterObject> Printer() = 0;
};

} // namespace korvel
