#pragma once

#include "monitors/ActiveTipHandlerLogic.h"

#include <QPointer>
#include <QWidget>

class QPainter;

namespace korvel {

// The active tip display on the probe picture: draws ActiveTipHandlerLogic's axis cross and
// probe, and gives it the picture's size, screen and cursor.
class ActiveTipHandler : public ActiveTipHandlerLogic
{
public:
    // Keeps the picture, then as ActiveTipHandlerLogic::Initialize. Returns true.
    bool Initialize(TipController *controller, TipWindow *window, QWidget *picture);
    void Terminate() override;
    // Draws the axis cross and the probe once a tip was drawn successfully.
    void Paint(QPainter &painter);

protected:
    double TwipsPerPixel() const override;
    double ScreenWidthTwips() const override;
    bool PictureSize(double &width, double &height) const override;
    void ShowRegionCursor(Region region) override;
    void Repaint() override;

private:
    QPointer<QWidget> m_picture;
};

} // namespace korvel
