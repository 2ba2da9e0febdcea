#include "support/UnitExamples.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The lines of a unit under tests/pascal/units, kept there with LF line ends; a file that
// cannot be read fails the running test and gives no lines.
QStringList UnitFileLines(const char* path) {
    QFile file(QStringLiteral(KIV2_TEST_PASCAL_DIR "/units/") + QLatin1String(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the last line's end
    return lines;
}

} // namespace

QStringList MyEditUnitLines() {
    return UnitFileLines("vcl/MyEdit.pas");
}

QStringList LclMyEditUnitLines() {
    return UnitFileLines("lcl/MyEdit.pas");
}

QString CrLfLines(const QStringList& lines) {
    QString text;
    // The last line gets its terminator too: {"a", ""} becomes "a\r\n\r\n", and an empty list
    // gives an empty text.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
