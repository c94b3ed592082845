#pragma once

#include <QFont>

namespace korvel {

// True when "i" and "W" are equally wide in the font as it is really drawn (the face the font
// resolves to, not the family asked for).
bool DrawsFixedPitch(const QFont &font);

// The report view's font at the given size: "Courier New" when it draws fixed-pitch, else the
// system's fixed-pitch font, else the first installed fixed-pitch family that really draws
// fixed-pitch, so that the report's columns line up as they do in the saved file.
QFont ReportFont(double points);

} // namespace korvel
