/*
 * Draws the node pictures with QPainter instead of loading image files. The shape functions work
 * in design units of a 16 x 16 grid and know nothing of the output size. Render replays such a
 * function once per scale and collects the pixmaps in one icon. Build lists the icons in index
 * order, and NodeImages keeps that list for the rest of the run.
 */
#include "wizard/NodeImages.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

using Draw = std::function<void(QPainter&)>;

// Each picture is drawn on a 16 x 16 design grid and rendered at 1x and 2x.
QIcon Render(const Draw& draw) {
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pm(16 * scale, 16 * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The shapes stay in design units: at scale 2 the point (8, 8) lands on pixel (16, 16) of
        // the 32 x 32 pixmap.
        p.scale(scale, scale);
        draw(p);
        // Painting has to be finished before the pixmap is changed and copied into the icon.
        p.end();
        // Set only after drawing. A painter opened on a pixmap with ratio 2 would itself scale by
        // 2, and with the scale above the grid would cover 64 pixels of a 32 pixel picture.
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    return icon;
}

void Letters(QPainter& p, const QRectF& box, const QString& text, const QColor& ink, qreal size) {
    QFont f(QStringLiteral("Sans Serif"));
    // The size is in design units and grows with the painter's scale, so 8 becomes 16 device
    // pixels at 2x.
    f.setPixelSize(static_cast<int>(size));
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
}

// Red cone, olive ball and blue block; scaled down for the smaller variant.
void ComponentShapes(QPainter& p, qreal s) {
    p.save();
    // Keeps the grid's centre (8, 8) in place while shrinking: with s = 0.75 the offset is 2, and
    // the range 0 to 16 becomes 2 to 14.
    p.translate(8 - 8 * s, 8 - 8 * s);
    p.scale(s, s);
    p.setPen(QPen(QColor(60, 60, 60), 0.6));
    p.setBrush(QColor(30, 80, 200));
    p.drawRect(QRectF(8.5, 8.5, 6.5, 6.5));
    p.setBrush(QColor(128, 128, 0));
    p.drawEllipse(QRectF(1.0, 8.0, 7.0, 7.0));
    // The cone comes last because its base at y = 9.5 covers the tops of the ball (8.0) and the
    // block (8.5).
    QPainterPath cone;
    cone.moveTo(6.5, 0.8);
    cone.lineTo(11.5, 9.5);
    cone.lineTo(1.5, 9.5);
    cone.closeSubpath();
    p.setBrush(QColor(210, 30, 30));
    p.drawPath(cone);
    p.restore();
}

void Folder(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 0), 0.8));
    p.setBrush(QColor(255, 210, 60));
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6.0, 3.5);
    path.lineTo(7.5, 5.0);
    path.lineTo(14.5, 5.0);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
    p.setPen(QPen(QColor(255, 240, 170), 0.8));
    p.drawLine(QPointF(2.5, 6.5), QPointF(13.5, 6.5));
}

void Cube(QPainter& p) {
    const QColor edge(70, 70, 70);
    p.setPen(QPen(edge, 0.7));
    // The three faces share their corner points, so the top and the side must move along when the
    // front does; the depth is 3 units right and up.
    QPolygonF front({{2.5, 5.5}, {10.5, 5.5}, {10.5, 13.5}, {2.5, 13.5}});
    QPolygonF top({{2.5, 5.5}, {5.5, 2.5}, {13.5, 2.5}, {10.5, 5.5}});
    QPolygonF side({{10.5, 5.5}, {13.5, 2.5}, {13.5, 10.5}, {10.5, 13.5}});
    p.setBrush(QColor(170, 170, 170));
    p.drawPolygon(front);
    p.setBrush(QColor(215, 215, 215));
    p.drawPolygon(top);
    p.setBrush(QColor(120, 120, 120));
    p.drawPolygon(side);
}

void Disc(QPainter& p, const QColor& fill, const QString& text, const QColor& ink) {
    p.setPen(QPen(fill.darker(170), 0.8));
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.8, 0.8, 14.4, 14.4));
    Letters(p, QRectF(0, 0, 16, 16), text, ink, text.size() > 1 ? 8.0 : 10.0);
}

void Square(QPainter& p, const QColor& fill, const QString& text) {
    p.setPen(QPen(fill.darker(160), 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.0, 1.0, 14.0, 14.0), 2.0, 2.0);
    // A single letter such as "P" is drawn at 11, two such as "Md" at 8, within a square 14 units
    // wide.
    Letters(p, QRectF(0, 0, 16, 16), text, Qt::white, text.size() > 1 ? 8.0 : 11.0);
}

void BentArrow(QPainter& p, const QColor& fill) {
    // The outline runs from the top left down the inner side of a 3 unit wide shaft, round the
    // head with its tip at (14.5, 10), and back along the outer side.
    QPainterPath path;
    path.moveTo(2.5, 2.0);
    path.lineTo(5.5, 2.0);
    path.lineTo(5.5, 8.5);
    path.lineTo(10.0, 8.5);
    path.lineTo(10.0, 5.5);
    path.lineTo(14.5, 10.0);
    path.lineTo(10.0, 14.5);
    path.lineTo(10.0, 11.5);
    path.lineTo(2.5, 11.5);
    path.closeSubpath();
    p.setPen(QPen(fill.darker(170), 0.8));
    p.setBrush(fill);
    p.drawPath(path);
}

QList<QIcon> Build() {
    // The position in this list is the image index: 0 to 2 are shapes, folder and cube, 3 to 6 the
    // discs, 7 to 10 the squares, 11 the small shapes, 12 and 13 the arrows. An entry put in
    // between would shift the pictures of those after it.
    return {
        Render([](QPainter& p) { ComponentShapes(p, 1.0); }),
        Render(Folder),
        Render(Cube),
        Render([](QPainter& p) { Disc(p, QColor(0, 200, 220), QStringLiteral("Pi"), Qt::black); }),
        Render([](QPainter& p) { Disc(p, QColor(220, 0, 200), QStringLiteral("Pt"), Qt::white); }),
        Render([](QPainter& p) { Disc(p, QColor(255, 220, 0), QStringLiteral("Pu"), Qt::black); }),
        Render([](QPainter& p) { Disc(p, QColor(0, 160, 0), QStringLiteral("Pb"), Qt::white); }),
        Render([](QPainter& p) { Square(p, QColor(0, 150, 0), QStringLiteral("P")); }),
        Render([](QPainter& p) { Square(p, QColor(128, 128, 0), QStringLiteral("E")); }),
        Render([](QPainter& p) { Square(p, QColor(140, 0, 0), QStringLiteral("Md")); }),
        Render([](QPainter& p) { Square(p, QColor(0, 0, 190), QStringLiteral("Mg")); }),
        Render([](QPainter& p) { ComponentShapes(p, 0.75); }),
        Render([](QPainter& p) { BentArrow(p, QColor(240, 200, 0)); }),
        Render([](QPainter& p) { BentArrow(p, QColor(0, 170, 60)); }),
    };
}

} // namespace

const QList<QIcon>& NodeImages() {
    // Built on the first call, which must come after the application object exists, since QPixmap
    // needs it.
    static const QList<QIcon> images = Build();
    return images;
}
