#pragma once

#include <QColor>

// The host's colour value: 0x00BBGGRR, red in the low byte. It is what the settings store
// keeps, so that a stored colour means the same on every platform.
using TColor = int;

// The high byte is not part of the colour and is ignored.
QColor FromTColor(TColor color);
// The alpha channel is dropped.
TColor ToTColor(const QColor& color);
