#pragma once

// Helpers shared by the language tests: the scanner registered under its ProgID, procedures
// compiled from lines, and a part-program folder written to a temporary directory.

#include "automation/ComponentRegistry.h"
#include "automation/Printer.h"
#include "language/Disassembler.h"
#include "language/VBLibrary.h"
#include "language/VBProcedure.h"
#include "language/VBScan.h"
#include "language/VBToken.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

// Registers the language's own scanner as "DIDizi.Scanner" (the program does this through
// RegisterScannerComponent of the components library).
inline void RegisterTestScanner()
{
    ComponentRegistry::Instance().Register(kScannerProgId,
                                           [] { return std::make_shared<VBTokenScanner>(); });
}

// A VBScan on the language's own scanner.
inline std::unique_ptr<VBScan> MakeScan()
{
    auto scan = std::make_unique<VBScan>();
    scan->Initialize(std::make_shared<VBTokenScanner>());
    return scan;
}

// Text of lines joined with CR LF after each.
inline std::string CrLf(const std::vector<std::string> &lines)
{
    std::string text;
    for (const auto &line : lines)
        text += line + "\r\n";
    return text;
}

// A program folder with partinfo.ini (Language VisualBasic unless given) and both modules.
inline std::string WriteProgram(const TempDir &dir, const std::string &main,
                                const std::string &support, const std::string &name = "Bracket",
                                const std::string &language = "VisualBasic")
{
    dir.Write("ModMain.bas", main);
    dir.Write("ModSupport.bas", support);
    return dir.Write("partinfo.ini",
                     "[Part]\r\nName=" + name + "\r\nLanguage=" + language + "\r\n");
}

inline const std::string kMainHeader = "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\n";
inline const std::string kSupportHeader
    = "Attribute VB_Name = \"modSupport\"\r\nOption Explicit\r\n\r\n";

// A printer that records the lines printed, "<new page>" and "<end>".
class RecordingPrinter : public PrinterObject
{
public:
    std::vector<std::string> lines;
    std::string font;
    double size = 0;
    void SetFontName(const std::string &name) override { font = name; }
    std::string FontName() override { return font; }
    void SetFontSize(double points) override { size = points; }
    double FontSize() override { return size; }
    double ScaleHeight() override { return 15000; }
    double ScaleWidth() override { return 11000; }
    double TextHeight(const std::string &) override { return 240; }
    double TextWidth(const std::string &text) override { return 120.0 * text.size(); }
    void SetCurrentX(double) override { }
    void SetCurrentY(double) override { }
    double CurrentX() override { return 0; }
    double CurrentY() override { return 0; }
    void SetForeColor(int32_t) override { }
    int32_t ForeColor() override { return 0; }
    void PrintLine(const std::string &text) override { lines.push_back(text); }
    void PaintPicture(const std::string &, double, double, double, double) override { }
    void NewPage() override { lines.push_back("<new page>"); }
    void EndDoc() override { lines.push_back("<end>"); }
    std::string DeviceName() override { return "recorder"; }
};

} // namespace korvel::test
