#include "platform/ProgramIcon.h"

#include <QPainter>
#include <QPolygonF>

// The icon on a 32-unit grid: a palette tile holding the three shapes a component is built
// from on the designer's surface (a frame, a round control, a pointer), overlapping.
void PaintProgramIcon(QPainter& p, int size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);

    const QColor outline(40, 40, 60);
    p.setPen(QPen(outline, 1.0));

    // The tile.
    p.setBrush(QColor(236, 236, 228));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 4, 4);

    // A square (a panel).
    p.setBrush(QColor(58, 110, 200));
    p.drawRect(QRectF(4.5, 5.5, 14, 14));

    // A circle (a button), over the square's corner.
    p.setBrush(QColor(214, 64, 52));
    p.drawEllipse(QRectF(13.5, 4.5, 14, 14));

    // A triangle (an arrow), below both.
    p.setBrush(QColor(62, 160, 84));
    p.drawPolygon(QPolygonF({QPointF(9.5, 27.5), QPointF(17.5, 13.5), QPointF(25.5, 27.5)}));
    p.restore();
}

QPixmap ProgramIconPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    PaintProgramIcon(p, size);
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    icon.addPixmap(ProgramIconPixmap(32));
    icon.addPixmap(ProgramIconPixmap(64));
    return icon;
}
