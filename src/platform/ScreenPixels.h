#pragma once
// Reading pixels of the whole screen (the colour picker's magnifier). Only some window systems hand
// them out: X11 does, Wayland and the offscreen platform do not.

#include <QImage>
#include <QRect>

// Whether GrabScreenPixels can deliver real screen content here.
bool ScreenPixelsAvailable();

// The pixels of Area (global coordinates), one image pixel per screen pixel, in RGB32; parts outside
// every screen are black. A null image when screen pixels are not available.
QImage GrabScreenPixels(const QRect& Area);
