#pragma once

#include "platform/TypInfo.h"

#include <QString>

#include <optional>

// `kiv2 --import UNIT.pas PROJECT.DB`: a component unit read into a new project, without a
// window on screen. The command never replaces a file: PROJECT.DB must not exist.
struct TImportOutcome {
    // 0: the project is written; 1: parts of the unit no record holds were listed and nothing
    // was written (force imports without them); 2: nothing was written, for the reason in Err.
    int Exit = 2;
    QString Err; // for stderr, each line ended by "\n"
};

// target: the class library, instead of what the unit says of it.
TImportOutcome ImportUnitFile(const QString& unitPath, const QString& dbPath,
                              std::optional<TTarget> target, bool force);

// The whole command, under a QCoreApplication; returns its exit code.
int RunImportCommand(const QString& unitPath, const QString& dbPath, std::optional<TTarget> target,
                     bool force);
