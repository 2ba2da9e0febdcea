#include "wizard/Colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr unsigned SystemColorFlag = 0x80u;

struct SystemColor {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The window system's colour indexes, in their order, as the palette's closest roles.
constexpr std::array<std::optional<SystemColor>, 31> SystemColors{{
    SystemColor{QPalette::Active, QPalette::Button},            // scroll bar
    SystemColor{QPalette::Active, QPalette::Dark},              // desktop
    SystemColor{QPalette::Active, QPalette::Highlight},         // active caption
    SystemColor{QPalette::Inactive, QPalette::Highlight},       // inactive caption
    SystemColor{QPalette::Active, QPalette::Window},            // menu
    SystemColor{QPalette::Active, QPalette::Base},              // window
    SystemColor{QPalette::Active, QPalette::Shadow},            // window frame
    SystemColor{QPalette::Active, QPalette::WindowText},        // menu text
    SystemColor{QPalette::Active, QPalette::Text},              // window text
    SystemColor{QPalette::Active, QPalette::HighlightedText},   // caption text
    SystemColor{QPalette::Active, QPalette::Window},            // active border
    SystemColor{QPalette::Inactive, QPalette::Window},          // inactive border
    SystemColor{QPalette::Active, QPalette::Dark},              // application work space
    SystemColor{QPalette::Active, QPalette::Highlight},         // highlight
    SystemColor{QPalette::Active, QPalette::HighlightedText},   // highlighted text
    SystemColor{QPalette::Active, QPalette::Button},            // button face
    SystemColor{QPalette::Active, QPalette::Dark},              // button shadow
    SystemColor{QPalette::Disabled, QPalette::Text},            // grey text
    SystemColor{QPalette::Active, QPalette::ButtonText},        // button text
    SystemColor{QPalette::Inactive, QPalette::HighlightedText}, // inactive caption text
    SystemColor{QPalette::Active, QPalette::Light},             // button highlight
    SystemColor{QPalette::Active, QPalette::Shadow},            // 3-D dark shadow
    SystemColor{QPalette::Active, QPalette::Midlight},          // 3-D light
    SystemColor{QPalette::Active, QPalette::ToolTipText},       // info text
    SystemColor{QPalette::Active, QPalette::ToolTipBase},       // info background
    std::nullopt,                                               // (unused index)
    SystemColor{QPalette::Active, QPalette::Link},              // hot-tracked item
    SystemColor{QPalette::Active, QPalette::Highlight},         // active caption gradient
    SystemColor{QPalette::Inactive, QPalette::Highlight},       // inactive caption gradient
    SystemColor{QPalette::Active, QPalette::Highlight},         // menu highlight
    SystemColor{QPalette::Active, QPalette::Window},            // menu bar
}};

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

} // namespace

QColor FromTColor(TColor color) {
    const auto c = static_cast<unsigned>(color);
    if ((c >> 24) == SystemColorFlag) {
        const unsigned index = c & 0xFFFFFFu;
        if (index < SystemColors.size() && SystemColors[index]) {
            const SystemColor& system = *SystemColors[index];
            return QGuiApplication::palette().color(system.Group, system.Role);
        }
    }
    return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                  static_cast<int>((c >> 16) & 0xFFu));
}

TColor ToTColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    const auto c = static_cast<unsigned>(rgb.red()) | (static_cast<unsigned>(rgb.green()) << 8) |
                   (static_cast<unsigned>(rgb.blue()) << 16);
    return static_cast<TColor>(c);
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColor(const QColor& hue, const QColor& paper, const QColor& ink) {
    const QColor h = hue.toHsl();
    // Below this luminance black and white read equally well; on a darker paper the colour
    // has to be lighter.
    const bool darkPaper = Luminance(paper) < 0.18;
    // The hue's own lightness is meant for a light paper; a dark one mirrors it. A quarter of
    // the ink's lightness keeps the styles in the ink's key.
    const double own = darkPaper ? 1.0 - h.lightnessF() : h.lightnessF();
    const double start = 0.75 * own + 0.25 * ink.toHsl().lightnessF();
    const double step = darkPaper ? 0.02 : -0.02;
    for (double l = start; l >= 0.0 && l <= 1.0; l += step) {
        const QColor candidate = QColor::fromHslF(h.hslHueF(), h.hslSaturationF(), l);
        if (ContrastRatio(candidate, paper) >= ReadableContrast)
            return candidate.toRgb();
    }
    // Black or white: one of them reaches 4.58 on any paper.
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(black, paper) >= ContrastRatio(white, paper) ? black : white;
}
