#pragma once

#include "monitors/ReportSurface.h"

#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace korvel {

// The report view on a widget: the window's report picture. Its paint event runs
// ReportWriter::Paint with a painter on the widget (in the widget's font).
class QtReportSurface : public ReportSurface
{
public:
    explicit QtReportSurface(QWidget *widget);
    int Width() override;
    int Height() override;
    double TextHeight(const std::string &text) override;
    double TwipsPerPixel() override;
    void Move(int left, int top, int width, int height) override;
    void Refresh() override;
    void SetFocus() override;

private:
    QPointer<QWidget> m_widget;
};

// The report's vertical scroll bar on a QScrollBar (minimum 1: values are item indices).
class QtReportScrollBar : public ReportScrollBar
{
public:
    explicit QtReportScrollBar(QScrollBar *bar);
    int Value() override;
    void SetValue(int value) override;
    void SetMaximum(int maximum) override;
    void SetLargeChange(int step) override;
    void SetSmallChange(int step) override;
    bool IsVisible() override;
    void SetVisible(bool visible) override;
    int Width() override;
    void Move(int left, int top, int width, int height) override;

private:
    double TwipsPerPixel() const;
    QPointer<QScrollBar> m_bar;
};

} // namespace korvel
