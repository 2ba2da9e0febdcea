#pragma once

// Object Pascal text taken apart without a compiler: the pieces that both the catalogue's strict
// reader and the lenient reading of what a user types need. Nothing here judges a piece; each
// caller applies its own rules (the catalogue refuses what the user's lists let through).

#include "platform/TypInfo.h"

#include <QString>
#include <QStringList>

#include <vector>

// The first c at or after from that stands outside a quoted string, or -1.
qsizetype IndexOutsideQuotes(const QString& s, QChar c, qsizetype from = 0);

// s split at every c that stands outside a quoted string; one part more than there are such c.
QStringList SplitOutsideQuotes(const QString& s, QChar c);

// One group of a parameter list, "var A, B: array of Integer = 0", as written.
struct TParamGroup {
    TParamFlags Flags = 0;   // the modifier's flag (pfVar, pfConst, pfOut, pfConstRef), pfArray
    QString Declared;        // the group trimmed, without its default value
    QString Body;            // Declared without its modifier
    QStringList Names;       // Body's names before the ":", each trimmed; empty ones kept
    bool HasType = false;    // Body has a ":"
    QString TypeName;        // after the ":", trimmed; for an open array, the element type
    bool HasDefault = false; // an "=" outside quotes follows the type
    QString DefaultValue;    // after that "=", trimmed
};

// The groups of a parameter list written without its parentheses, split at each ";" outside a
// quoted string (a default value may be the string ';'). A blank list has no groups; a blank
// group (after a trailing ";") is one with nothing in it.
std::vector<TParamGroup> SplitParamGroups(const QString& list);
