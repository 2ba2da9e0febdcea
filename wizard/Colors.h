#pragma once

#include <QColor>

// The host's colour value: 0x00BBGGRR, red in the low byte. It is what the settings store
// keeps, so that a stored colour means the same on every platform.
using TColor = int;

// A high byte of 0x80 marks a system colour: the low byte is the index of a window-system
// colour (5 the window, 8 the window text, ...), taken from the application's palette. Any
// other high byte is not part of the colour and is ignored.
QColor FromTColor(TColor color);
// The alpha channel is dropped.
TColor ToTColor(const QColor& color);

// The contrast ratio of two colours as readability guidelines measure it, from 1 (the same
// luminance) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
inline constexpr double ReadableContrast = 4.5;

// A colour of the given hue that reads on the paper with at least ReadableContrast: it starts
// from the ink's lightness, so that it looks at home beside the ink, and moves away from the
// paper only as far as it must.
QColor ReadableColor(const QColor& hue, const QColor& paper, const QColor& ink);
