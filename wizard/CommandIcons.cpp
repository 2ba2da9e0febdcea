/*
 * Supplies the picture of each command, from the desktop's icon theme where it can and from a
 * painting of its own where it can't. CommandIcon tries the theme names in order and falls back to
 * DrawnCommandIcon, which asks Drawing for a painting function and has Rendered run it once per
 * screen scale. Both routes end in WithGreyedDisabled, which copies the pictures into pixmaps, so
 * UseCommandIconTheme must run before the icons are made to affect them. The painting functions
 * share a 16-unit grid and one painter, and leave their last pen and brush set on it.
 */
#include "wizard/CommandIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// The icon theme the set-up installs: it has every name the commands use.
constexpr char InstalledTheme[] = "breeze";

using Draw = std::function<void(QPainter&)>;

const QColor Outline(60, 60, 60);
const QColor Paper(250, 250, 250);
const QColor Red(200, 30, 30);
const QColor Green(30, 140, 50);
const QColor Blue(40, 90, 190);

// A sheet of paper with a folded corner, on the 16-unit grid.
void Page(QPainter& p, qreal left = 3.5, qreal right = 12.5) {
    // Coordinates ending in .5 put a 1-unit pen exactly on one pixel column or row at 1x: the left
    // edge at 3.5 covers 3 to 4. Whole numbers would spread the same line over two pixels and blur
    // it.
    QPainterPath sheet;
    sheet.moveTo(left, 1.5);
    sheet.lineTo(right - 3, 1.5);
    sheet.lineTo(right, 4.5);
    sheet.lineTo(right, 14.5);
    sheet.lineTo(left, 14.5);
    sheet.closeSubpath();
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(Paper);
    p.drawPath(sheet);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{right - 3, 1.5}, {right - 3, 4.5}, {right, 4.5}}));
}

void TextLines(QPainter& p, qreal left, qreal right, qreal top, int count) {
    p.setPen(QPen(QColor(130, 130, 130), 1.0));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + 2 * i), QPointF(right, top + 2 * i));
}

// The round caps reach half the pen's width beyond the box, so leave that much room:
// CloseDocument's box ends at 14.5 and its pen of 2.0 takes the stroke to 15.5, just inside the
// 16-unit grid.
void Cross(QPainter& p, const QRectF& box, const QColor& color, qreal width) {
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void Folder(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 0), 1.0));
    p.setBrush(QColor(240, 200, 80));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.0, 3.5);
    back.lineTo(7.5, 5.0);
    back.lineTo(13.5, 5.0);
    back.lineTo(13.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    // The open front flap.
    p.setBrush(QColor(255, 225, 120));
    p.drawPolygon(QPolygonF({{1.5, 13.5}, {4.0, 7.5}, {15.5, 7.5}, {13.5, 13.5}}));
}

void Arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& color) {
    p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The shaft is taken backwards, from the tip, because QLineF keeps its first point when its
    // length or angle is set. Both wings therefore start at the tip. For the exit arrow, from (8,
    // 8) to (15, 8), the shaft's angle is 180, the wings lie at 220 and 140, and they end near x =
    // 11.9, about 2.6 units above and below the shaft.
    const QLineF shaft(to, from);
    QLineF wing1 = shaft;
    wing1.setLength(4.0);
    wing1.setAngle(shaft.angle() + 40);
    QLineF wing2 = shaft;
    wing2.setLength(4.0);
    wing2.setAngle(shaft.angle() - 40);
    p.drawLine(wing1);
    p.drawLine(wing2);
}

// A small tree: a root with two children, and a badge.
void TreeWithBadge(QPainter& p, bool expand) {
    p.setPen(QPen(Outline, 1.0));
    p.drawLine(QPointF(3.5, 4.5), QPointF(3.5, 12.5));
    p.drawLine(QPointF(3.5, 8.5), QPointF(6.5, 8.5));
    p.drawLine(QPointF(3.5, 12.5), QPointF(6.5, 12.5));
    p.setBrush(Blue);
    p.drawRect(QRectF(1.5, 1.5, 4, 3));
    p.drawRect(QRectF(6.5, 7.5, 3, 2));
    p.drawRect(QRectF(6.5, 11.5, 3, 2));
    // The badge: a plus or a minus in a box.
    p.setBrush(Paper);
    p.drawRect(QRectF(9.5, 1.5, 6, 6));
    p.setPen(QPen(Outline, 1.2));
    p.drawLine(QPointF(10.8, 4.5), QPointF(14.2, 4.5));
    // The horizontal stroke is drawn in both cases; expanding adds an upright one of the same 3.4
    // units through the box's centre at (12.5, 4.5), which turns the minus into a plus.
    if (expand)
        p.drawLine(QPointF(12.5, 2.8), QPointF(12.5, 6.2));
}

void Scissors(QPainter& p) {
    p.setPen(QPen(Outline, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 1.5), QPointF(10.0, 10.0));
    p.drawLine(QPointF(11.5, 1.5), QPointF(6.0, 10.0));
    p.setPen(QPen(Red, 1.4));
    // Keeps the two finger rings hollow, whatever brush the painter had before.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.0, 10.0, 4.5, 4.5));
    p.drawEllipse(QRectF(9.5, 10.0, 4.5, 4.5));
}

void Clipboard(QPainter& p) {
    p.setPen(QPen(QColor(110, 70, 20), 1.0));
    p.setBrush(QColor(190, 140, 70));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 13), 1.5, 1.5);
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(Paper);
    p.drawRect(QRectF(4.5, 5.5, 7, 8));
    TextLines(p, 6, 10, 8, 3);
    // TextLines has put its own grey pen on the painter, so the outline pen is set again for the
    // clip. The clip comes last because it overlaps the board's top edge.
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(QColor(170, 170, 170));
    p.drawRoundedRect(QRectF(5.5, 1.5, 5, 3), 1, 1);
}

void UndoArrow(QPainter& p) {
    p.setPen(QPen(Blue, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath fills even an open path, as if its end were joined to its start. Without this the
    // inside of the bend could be filled instead of staying a plain stroke.
    p.setBrush(Qt::NoBrush);
    QPainterPath bend;
    bend.moveTo(3.5, 6.5);
    bend.lineTo(10.0, 6.5);
    bend.cubicTo(15.0, 6.5, 15.0, 13.5, 10.0, 13.5);
    bend.lineTo(7.0, 13.5);
    p.drawPath(bend);
    p.drawPolyline(QPolygonF({{6.5, 3.0}, {3.0, 6.5}, {6.5, 10.0}}));
}

void Floppy(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 90), 1.0));
    p.setBrush(Blue);
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(Paper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5)); // the shutter
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(3.5, 9.5, 9, 5)); // the label
}

void LetterA(QPainter& p) {
    p.setPen(QPen(Outline, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{2.5, 13.5}, {7.0, 2.0}, {11.5, 13.5}}));
    // At this height the legs are at about x = 4.1 and 9.9. The bar stops short of them, and its
    // round caps, 0.9 units each, close the gap.
    p.drawLine(QPointF(4.5, 9.5), QPointF(9.5, 9.5));
    p.setPen(QPen(Blue, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.5, 8.5), QPointF(15.0, 8.5));
    p.drawLine(QPointF(11.5, 11.5), QPointF(15.0, 11.5));
}

void PaintBucket(QPainter& p) {
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(QColor(210, 210, 210));
    p.drawPolygon(QPolygonF({{2.0, 6.5}, {7.5, 1.5}, {13.0, 6.5}, {7.5, 11.5}}));
    // The paint running from the lip, and the chosen colour below.
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawEllipse(QRectF(11.5, 6.5, 3.5, 5));
    p.drawRect(QRectF(0.5, 13.0, 15, 2.5));
}

void Magnifier(QPainter& p) {
    p.setPen(QPen(Outline, 1.2));
    // The lens is partly transparent, so that the page and text lines painted before it show
    // through. Magnifier must therefore be called after them, as Preview does.
    p.setBrush(QColor(200, 225, 255, 200));
    p.drawEllipse(QRectF(7.0, 7.0, 6, 6));
    p.setPen(QPen(Outline, 2.0, Qt::SolidLine, Qt::RoundCap));
    // The lens has its centre at (10, 10) and a radius of 3, so its rim on the diagonal is at
    // about 12.1; the handle starts right there. Moving the lens means moving this point too.
    p.drawLine(QPointF(12.2, 12.2), QPointF(15.0, 15.0));
}

void Disc(QPainter& p, const QColor& fill, const QString& mark) {
    p.setPen(QPen(fill.darker(150), 1.0));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.0, 1.0, 14, 14));
    QFont f(QStringLiteral("Sans Serif"));
    // A pixel size counts in grid units here: the painter's scale doubles it for the 2x picture,
    // and the screen's DPI setting does not change it, as it would a point size.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, mark);
}

void Book(QPainter& p) {
    p.setPen(QPen(QColor(90, 30, 30), 1.0));
    p.setBrush(QColor(160, 50, 50));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1, 1);
    p.setBrush(Paper);
    p.drawRect(QRectF(4.5, 12.5, 9, 2));
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text box ends at 12, above the strip of pages that starts at 12.5, so the mark is
    // centred on the cover and not on the whole book.
    p.drawText(QRectF(2.5, 1.0, 11, 11), Qt::AlignCenter, QStringLiteral("?"));
}

void ExitDoor(QPainter& p) {
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(QColor(150, 100, 60));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    p.setBrush(QColor(40, 40, 40));
    p.drawPolygon(QPolygonF({{1.5, 1.5}, {6.5, 3.5}, {6.5, 15.0}, {1.5, 14.5}}));
    Arrow(p, QPointF(8.0, 8.0), QPointF(15.0, 8.0), Red);
}

void TrashCan(QPainter& p) {
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(QColor(200, 200, 200));
    p.drawPolygon(QPolygonF({{3.5, 4.5}, {12.5, 4.5}, {11.5, 14.5}, {4.5, 14.5}}));
    p.drawRect(QRectF(2.0, 2.5, 12, 2)); // the lid
    p.drawLine(QPointF(6.5, 1.5), QPointF(9.5, 1.5));
    p.setPen(QPen(QColor(110, 110, 110), 1.0));
    for (const qreal x : {6.5, 8.0, 9.5})
        p.drawLine(QPointF(x, 6.5), QPointF(x, 12.5));
}

void Pencil(QPainter& p) {
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(QColor(240, 190, 60));
    // The three polygons share edges: the eraser starts on the shaft's edge from (11.5, 2.0) to
    // (14.0, 4.5), and the point on the one from (1.5, 12.0) to (4.0, 14.5). Change such a corner
    // in both shapes, or a gap opens.
    p.drawPolygon(QPolygonF({{4.0, 14.5}, {1.5, 12.0}, {11.5, 2.0}, {14.0, 4.5}}));
    p.setBrush(QColor(230, 150, 150)); // the eraser
    p.drawPolygon(QPolygonF({{11.5, 2.0}, {13.0, 0.5}, {15.5, 3.0}, {14.0, 4.5}}));
    p.setBrush(QColor(60, 60, 60)); // the point
    p.drawPolygon(QPolygonF({{1.5, 12.0}, {0.5, 15.5}, {4.0, 14.5}}));
}

// Chooses the painting function without running it. Pictures that are one shape return that
// function itself; the others combine shapes in a lambda. The lambdas capture nothing, so the
// result can be kept and called repeatedly.
Draw Drawing(TCommandPicture picture) {
    switch (picture) {
    case TCommandPicture::NewDocument:
        return [](QPainter& p) {
            // The page sits one unit further right than by default, which leaves the left margin
            // to the plus sign centred on (3.0, 4.5).
            Page(p, 4.5, 13.5);
            p.setPen(QPen(QColor(230, 160, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3.0, 2.0), QPointF(3.0, 7.0));
            p.drawLine(QPointF(0.5, 4.5), QPointF(5.5, 4.5));
        };
    case TCommandPicture::OpenDocument:
        return Folder;
    case TCommandPicture::CloseDocument:
        return [](QPainter& p) {
            Page(p, 1.5, 10.5);
            Cross(p, QRectF(9.0, 9.0, 5.5, 5.5), Outline, 2.0);
        };
    case TCommandPicture::DeleteDocument:
        return TrashCan;
    case TCommandPicture::ExpandAll:
        return [](QPainter& p) { TreeWithBadge(p, true); };
    case TCommandPicture::CollapseAll:
        return [](QPainter& p) { TreeWithBadge(p, false); };
    case TCommandPicture::RemoveItem:
        return [](QPainter& p) {
            p.setPen(QPen(Red.darker(130), 1.0));
            p.setBrush(Red);
            p.drawRoundedRect(QRectF(2.0, 6.0, 12, 4), 1, 1);
        };
    case TCommandPicture::EditItem:
        return Pencil;
    case TCommandPicture::Cut:
        return Scissors;
    case TCommandPicture::Copy:
        return [](QPainter& p) {
            // Each shift is undone before the next, otherwise they would add up and the second
            // page would move by 1.5 instead of 3.0. The back page spans x from 1.0 to 9.0, the
            // front one from 5.5 to 13.5. The front page is drawn second, and its paper fill hides
            // what lies beneath.
            p.save();
            p.translate(-1.5, -0.5);
            Page(p, 2.5, 10.5);
            p.restore();
            p.save();
            p.translate(3.0, 1.5);
            Page(p, 2.5, 10.5);
            TextLines(p, 4.5, 8.5, 7.5, 3);
            p.restore();
        };
    case TCommandPicture::Paste:
        return Clipboard;
    case TCommandPicture::Undo:
        return UndoArrow;
    case TCommandPicture::Save:
        return Floppy;
    case TCommandPicture::Font:
        return LetterA;
    case TCommandPicture::FillColor:
        return PaintBucket;
    case TCommandPicture::Preview:
        return [](QPainter& p) {
            Page(p, 1.5, 11.5);
            TextLines(p, 3.5, 8.5, 5.5, 3);
            Magnifier(p);
        };
    case TCommandPicture::CheckUnit:
        return [](QPainter& p) {
            Page(p, 1.5, 10.5);
            TextLines(p, 3.5, 8.5, 5.5, 4);
            // A tick: the compiler's word on the page.
            p.setPen(QPen(Green, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({{7.5, 10.5}, {10.0, 13.5}, {15.0, 6.5}}));
        };
    case TCommandPicture::Export:
        return [](QPainter& p) {
            Page(p, 1.5, 10.5);
            TextLines(p, 3.5, 8.5, 5.5, 4);
            Arrow(p, QPointF(7.5, 11.0), QPointF(15.0, 11.0), Green);
        };
    case TCommandPicture::About:
        return [](QPainter& p) { Disc(p, Blue, QStringLiteral("i")); };
    case TCommandPicture::HelpContents:
        return [](QPainter& p) { Disc(p, Blue, QStringLiteral("?")); };
    case TCommandPicture::ReferenceHelp:
        return Book;
    case TCommandPicture::Exit:
        return ExitDoor;
    }
    // Reached only by a value that is no enumerator. A function that paints nothing yields a
    // transparent picture, whereas calling an empty std::function would throw.
    return [](QPainter&) {};
}

constexpr int IconSize = 16;

QPixmap Rendered(const Draw& draw, int scale) {
    QPixmap pm(IconSize * scale, IconSize * scale);
    // A new pixmap's contents are undefined, so it is cleared before anything is painted.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The drawings keep their 16-unit coordinates at every scale; at scale 2 the same strokes land
    // on 32 x 32 pixels and are sharper, not merely enlarged.
    p.scale(scale, scale);
    draw(p);
    p.end();
    // Marks the 32-pixel picture as 16 units wide at ratio 2. This has to follow the painting: a
    // painter opened on a pixmap with that ratio applies it itself, and with the scale above the
    // drawing would come out four times as large.
    pm.setDevicePixelRatio(scale);
    return pm;
}

} // namespace

QStringList CommandIconNames(TCommandPicture picture) {
    switch (picture) {
    case TCommandPicture::NewDocument:
        return {QStringLiteral("document-new")};
    case TCommandPicture::OpenDocument:
        return {QStringLiteral("document-open")};
    case TCommandPicture::CloseDocument:
        return {QStringLiteral("document-close"), QStringLiteral("window-close")};
    case TCommandPicture::DeleteDocument:
        return {QStringLiteral("edit-delete")};
    case TCommandPicture::ExpandAll:
        return {QStringLiteral("expand-all")};
    case TCommandPicture::CollapseAll:
        return {QStringLiteral("collapse-all")};
    case TCommandPicture::RemoveItem:
        return {QStringLiteral("list-remove")};
    case TCommandPicture::EditItem:
        return {QStringLiteral("document-edit"), QStringLiteral("edit-rename")};
    case TCommandPicture::Cut:
        return {QStringLiteral("edit-cut")};
    case TCommandPicture::Copy:
        return {QStringLiteral("edit-copy")};
    case TCommandPicture::Paste:
        return {QStringLiteral("edit-paste")};
    case TCommandPicture::Undo:
        return {QStringLiteral("edit-undo")};
    case TCommandPicture::Save:
        return {QStringLiteral("document-save")};
    case TCommandPicture::Font:
        return {QStringLiteral("preferences-desktop-font"), QStringLiteral("font")};
    case TCommandPicture::FillColor:
        return {QStringLiteral("format-fill-color"), QStringLiteral("color-fill")};
    case TCommandPicture::Preview:
        return {QStringLiteral("document-preview"), QStringLiteral("document-print-preview")};
    case TCommandPicture::Export:
        return {QStringLiteral("document-export"), QStringLiteral("document-send")};
    case TCommandPicture::CheckUnit:
        return {QStringLiteral("run-build"), QStringLiteral("tools-check-spelling")};
    case TCommandPicture::About:
        return {QStringLiteral("help-about")};
    case TCommandPicture::HelpContents:
        return {QStringLiteral("help-contents")};
    case TCommandPicture::ReferenceHelp:
        return {QStringLiteral("help-browser"), QStringLiteral("documentation")};
    case TCommandPicture::Exit:
        return {QStringLiteral("application-exit")};
    }
    // An empty list makes CommandIcon skip its loop and go straight to the drawing.
    return {};
}

QIcon DrawnCommandIcon(TCommandPicture picture) {
    const Draw draw = Drawing(picture);
    QIcon icon;
    for (const int scale : {1, 2})
        icon.addPixmap(Rendered(draw, scale));
    return icon;
}

QIcon CommandIcon(TCommandPicture picture) {
    // The first name that yields a readable picture wins. CloseDocument, for instance, tries
    // document-close, then window-close, and is drawn only if neither gives one.
    for (const QString& name : CommandIconNames(picture)) {
        const QIcon themed = QIcon::fromTheme(name);
        // A theme entry whose picture cannot be read (an SVG without the image plugin) is
        // no icon.
        if (!themed.isNull() && !themed.pixmap(QSize(IconSize, IconSize)).isNull())
            return WithGreyedDisabled(themed);
    }
    return WithGreyedDisabled(DrawnCommandIcon(picture));
}

QImage Greyed(const QImage& image) {
    // This format has 32 bits per pixel, which the cast to QRgb below needs, and colours not
    // multiplied by alpha, so grey level and opacity can be set independently. The conversion also
    // leaves the caller's image as it was. A null image has no rows and comes back null.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb px = line[x];
            // Lifted towards a light grey and made faint, so that no colour and little
            // contrast is left.
            const int level = 110 + qGray(px) * 90 / 255;
            // Black becomes level 110 and white 200; Red (200, 30, 30) has a grey value of 88 and
            // becomes 141. Alpha falls to 45 percent, rounded up: 255 gives 115, 1 stays 1 and 0
            // stays 0, so a faint pixel never vanishes and a transparent one never appears.
            line[x] = qRgba(level, level, level, (qAlpha(px) * 45 + 99) / 100);
        }
    }
    return grey;
}

QIcon WithGreyedDisabled(const QIcon& icon) {
    QIcon result;
    for (const int scale : {1, 2}) {
        QPixmap normal = icon.pixmap(QSize(IconSize, IconSize), scale);
        // A scale without a picture is left out; if both are missing, the result is a null icon.
        if (normal.isNull())
            continue;
        // A theme may hand back a smaller picture than asked for; the size stays the same.
        normal.setDevicePixelRatio(static_cast<qreal>(normal.width()) / IconSize);
        result.addPixmap(normal, QIcon::Normal);
        // With a disabled picture of its own, the icon does not leave the greying to the widget
        // style, whose result can differ between desktops.
        QPixmap disabled = QPixmap::fromImage(Greyed(normal.toImage()));
        disabled.setDevicePixelRatio(normal.devicePixelRatio());
        result.addPixmap(disabled, QIcon::Disabled);
    }
    return result;
}

void UseCommandIconTheme() {
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QString::fromLatin1(InstalledTheme));
    // Set in either case: a name that the desktop's own theme lacks is then looked up in the
    // installed theme before CommandIcon resorts to a drawing.
    QIcon::setFallbackThemeName(QString::fromLatin1(InstalledTheme));
}
