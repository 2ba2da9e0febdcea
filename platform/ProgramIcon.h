#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

// The wizard's icon: the package's "MAINICON", the About box's picture and the window icon.
// Paints it in the square of size units at the painter's origin, on any paint device (the
// installed icons are drawn from it, the scalable one too).
void PaintProgramIcon(QPainter& painter, int size);
QPixmap ProgramIconPixmap(int size);
// 32 x 32, with a 64 x 64 picture for high-density screens.
QIcon ProgramIcon();
