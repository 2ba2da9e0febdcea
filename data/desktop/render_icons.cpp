// Draws the icons the install puts into the hicolor theme from the program's own icon: a PNG for
// each size given and the scalable SVG, as <dir>/<N>x<N>/apps/<name>.png and
// <dir>/scalable/apps/<name>.svg.
//
//     kiv2_icons DIR NAME SIZE...
#include "platform/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>
#include <cstdlib>

namespace {

bool Fail(const QString& what) {
    std::fprintf(stderr, "kiv2_icons: %s\n", qPrintable(what));
    return false;
}

bool WritePng(const QString& dir, const QString& name, int size) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
    if (!QDir().mkpath(folder))
        return Fail(QStringLiteral("cannot create %1").arg(folder));
    const QString path = QStringLiteral("%1/%2.png").arg(folder, name);
    return ProgramIconPixmap(size).save(path, "PNG") ||
           Fail(QStringLiteral("cannot write %1").arg(path));
}

bool WriteSvg(const QString& dir, const QString& name) {
    const QString folder = dir + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(folder))
        return Fail(QStringLiteral("cannot create %1").arg(folder));
    const QString path = QStringLiteral("%1/%2.svg").arg(folder, name);
    constexpr int Grid = 32; // the icon's own grid
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(Grid, Grid));
    svg.setViewBox(QRect(0, 0, Grid, Grid));
    svg.setTitle(QStringLiteral("Kiv2"));
    QPainter painter;
    if (!painter.begin(&svg))
        return Fail(QStringLiteral("cannot write %1").arg(path));
    PaintProgramIcon(painter, Grid);
    return painter.end() || Fail(QStringLiteral("cannot write %1").arg(path));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return Fail(QStringLiteral("usage: kiv2_icons DIR NAME SIZE...")), 2;
    // Pixmaps need a GUI application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    bool ok = WriteSvg(dir, name);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        ok = (size > 0 ? WritePng(dir, name, size)
                       : Fail(QStringLiteral("bad size %1").arg(argv[i]))) &&
             ok;
    }
    return ok ? 0 : 1;
}
