#pragma once

#include <QIcon>
#include <QPixmap>

// The wizard's icon: the package's "MAINICON", the About box's picture and the window icon.
QPixmap ProgramIconPixmap(int size);
// 32 x 32, with a 64 x 64 picture for high-density screens.
QIcon ProgramIcon();
