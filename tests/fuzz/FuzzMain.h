#pragma once

// What both fuzz targets set up once: an offscreen application with a private configuration
// directory and a scratch directory for the files they write.

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

inline QString FuzzSetUp(int* argc, char*** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QTemporaryDir config;
    setenv("KIV2_CONFIG_DIR", config.path().toLocal8Bit().constData(), 1);
    // Never destroyed: libFuzzer ends with exit(), and an application torn down under the
    // window the target keeps would crash in Qt's clean-up after the run.
    new QApplication(*argc, *argv);
    static QTemporaryDir scratch;
    return scratch.path();
}
