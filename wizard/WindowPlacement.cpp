/*
 * Works out main window geometry from plain numbers, without touching a widget. Stored values are
 * bounded first, then matched against the screen areas; a first run derives its frame and pane
 * width from the space available.
 */
#include "wizard/WindowPlacement.h"

#include "core/SettingsKeys.h"

#include <algorithm>

namespace {

// Far beyond any screen, yet far from overflowing an int once a size is added.
constexpr qint64 kFar = qint64(1) << 24;

// When high is below low, low wins; std::clamp itself requires low not to exceed high.
int Clamped(qint64 value, qint64 low, qint64 high) {
    return static_cast<int>(std::clamp(value, low, std::max(low, high)));
}

} // namespace

QRect RestoredFrame(qint64 left, qint64 top, qint64 width, qint64 height, const QSize& minimum,
                    const QList<QRect>& areas) {
    const int w = Clamped(width, minimum.width(), kFar);
    const int h = Clamped(height, minimum.height(), kFar);
    if (areas.isEmpty())
        return QRect(Clamped(left, -kFar, kFar), Clamped(top, -kFar, kFar), minimum.width(),
                     minimum.height());

    // Each left or top test comes before its sum: a huge stored left fails there, so left + w
    // cannot overflow. Frames that merely touch an edge do not meet.
    const auto meets = [&](const QRect& a) {
        return left < qint64(a.x()) + a.width() && left + w > a.x() &&
               top < qint64(a.y()) + a.height() && top + h > a.y();
    };
    const auto it = std::find_if(areas.begin(), areas.end(), meets);
    // List order decides when the frame spans several screens, not the larger overlap.
    const QRect area = it == areas.end() ? areas.first() : *it;
    const int fitW = Clamped(w, minimum.width(), area.width());
    const int fitH = Clamped(h, minimum.height(), area.height());
    if (it == areas.end())
        return QRect(area.x() + (area.width() - fitW) / 2, area.y() + (area.height() - fitH) / 2,
                     fitW, fitH);
    // On a screen the stored place stands, as the user left the window, partly off it.
    return QRect(static_cast<int>(left), static_cast<int>(top), fitW, fitH);
}

QRect FirstFrame(const QSize& design, const QRect& area) {
    // With a smaller design, a 1920 by 1080 area gives 1440 by 810, offset by 240 and 135.
    const int w = std::max(design.width(), area.width() * 3 / 4);
    const int h = std::max(design.height(), area.height() * 3 / 4);
    return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
}

int FirstPaneWidth(int windowWidth) {
    // Multiplied first, since 3 / 10 alone is 0 in integers.
    return std::max(kiv2settings::SplitterDefault, windowWidth * 3 / 10);
}
