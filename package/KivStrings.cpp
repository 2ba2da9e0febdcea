#include "package/KivStrings.h"

#include "platform/ProgramIcon.h"

#include <QCoreApplication>

QString KivStrings::Text(const char* source) {
    if (!source || !*source)
        return {};
    return QCoreApplication::translate(Context, source);
}

QString PackageDescription() {
    return KivStrings::Text(KivStrings::sPackageDescription);
}

QIcon PackageIcon() {
    return ProgramIcon();
}
