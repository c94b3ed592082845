#pragma once

class QScreen;

namespace korvel {

// Twips (1/1440 inch) and pixels, converted with the screen's logical pixels per inch:
// 15 twips per pixel at 96 dpi, 12 at 120 dpi, 10 at 144 dpi.

// Twips per pixel of the screen (the primary screen when none is given); 15 without a screen.
double TwipsPerPixel(QScreen *screen = nullptr);

// Both conversions round to the nearest whole number, halves away from zero
// (1031 twips at 15 twips per pixel are 68.73 pixels, so 69).
int TwipsToPixels(int twips, double twipsPerPixel);
int PixelsToTwips(int pixels, double twipsPerPixel);
int TwipsToPixels(int twips, QScreen *screen = nullptr);
int PixelsToTwips(int pixels, QScreen *screen = nullptr);

} // namespace korvel
