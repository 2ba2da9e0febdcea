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

// The frame of a run with nothing stored: three quarters of the screen's available area each
// way, so that the tree's captions and the code have room, yet no smaller than the design size
// (which wins on a smaller screen) nor larger than the area; centred on it.
QRect FirstFrame(const QSize& design, const QRect& area);
// The left pane's width in a window that wide with nothing stored: three tenths of it, never
// narrower than its design width.
int FirstPaneWidth(int windowWidth);
