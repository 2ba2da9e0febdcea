/*
 * Plain string helpers for unit names and slash-separated paths; none of them touches the file
 * system.
 */
#include "core/UnitNames.h"

QString UnitNameOf(const QString& className) {
    if (className.size() > 1 && className.startsWith(u'T'))
        return className.mid(1);
    return className;
}

QString DirectoryPart(const QString& path) {
    // With no slash, lastIndexOf gives -1, so the count is 0 and the result empty.
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString FilePart(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString WithoutTrailingSeparator(const QString& dir) {
    if (dir.size() > 1 && dir.endsWith(u'/'))
        return dir.left(dir.size() - 1);
    return dir;
}
