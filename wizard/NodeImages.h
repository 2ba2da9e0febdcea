#pragma once

#include <QIcon>
#include <QList>

// The 14 node pictures shared by the four trees (index = a node's ImgIndex), drawn in code so
// that they stay crisp at 16 x 16 and at 2x. Indexes 7 to 10 also serve the declaration commands.
const QList<QIcon>& NodeImages();
