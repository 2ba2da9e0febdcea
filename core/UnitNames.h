#pragma once

#include <QString>

// The unit of a component class: the class name without its leading upper-case "T" when the
// name is longer than one character; otherwise the class name itself (T stays T, tButton1
// keeps its t).
QString UnitNameOf(const QString& className);

// A path split at its last "/": the directory part keeps the separator ("" when there is
// none), the file part is the rest.
QString DirectoryPart(const QString& path);
QString FilePart(const QString& path);

// A directory without its trailing separator; the root directory stays "/".
QString WithoutTrailingSeparator(const QString& dir);
