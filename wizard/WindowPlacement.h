#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// The frame the main window is restored to from stored values, which may be anything a hand
// edit left: no smaller than minimum and no larger than the available area of the screen it is
// on (the minimum wins on a smaller screen), left where it was on that screen. A frame on no
// screen is centred on the first area. With no screen at all it keeps its place at the minimum
// size. Computed in 64 bits, so that no stored value overflows.
QRect RestoredFrame(qint64 left, qint64 top, qint64 width, qint64 height, const QSize& minimum,
                    const QList<QRect>& areas);
