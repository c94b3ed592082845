#pragma once

#include "monitors/XYZHandlerLogic.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QFont;
class QPainter;

namespace korvel {

// The machine position readout on its picture: XYZHandlerLogic's lines, one centred line per
// axis in a large fixed-pitch font.
class XYZHandler : public XYZHandlerLogic
{
public:
    // Clears the values, keeps the window and the picture and gives the picture the readout
    // font. Returns true.
    bool Initialize(std::shared_ptr<HostContext> context, PositionWindow *window, QWidget *picture);
    // Releases the picture and the window.
    void Terminate() override;
    // Draws the four lines centred on the painter's device (the position picture).
    void Paint(QPainter &painter);

    // "Courier New" (or the system's fixed-pitch face), bold, 18 points.
    static QFont ReadoutFont();

protected:
    void Repaint() override;

private:
    QPointer<QWidget> m_picture;
};

} // namespace korvel
