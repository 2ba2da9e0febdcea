#include "wizard/Colors.h"

QColor FromTColor(TColor color) {
    const auto c = static_cast<unsigned>(color);
    return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                  static_cast<int>((c >> 16) & 0xFFu));
}

TColor ToTColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    const auto c = static_cast<unsigned>(rgb.red()) | (static_cast<unsigned>(rgb.green()) << 8) |
                   (static_cast<unsigned>(rgb.blue()) << 16);
    return static_cast<TColor>(c);
}
