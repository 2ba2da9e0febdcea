#pragma once

// Interface units of the class library for compiling generated units with Free Pascal: every
// catalogued class, type and event type in its own unit, with only the members that generated
// code relies on (the ancestors' published properties and event dispatch methods, TComponent's
// constructor, destructor and Loaded, the controls' standard events, the message constants and
// records, WM_APP and RegisterComponents). Nothing in them does anything when run; they exist to be
// compiled against.

#include "platform/TypInfo.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TPascalUnit {
    QString Name;     // as the catalogue writes it ("StdCtrls"); the file is Name + ".pas"
    QStringList Uses; // the units its interface uses, each earlier in the list of units
    QString Text;     // the whole unit, LF line ends
};

// The message names and message record types the units declare.
struct TMessageNames {
    QStringList Constants;
    QStringList Records;
};
// Those the catalogue's lists offer, the message handler dialog's.
TMessageNames CatalogueMessageNames(const TTypeCatalogue& catalogue);

// Every unit of the catalogue (System excepted: the compiler has its own), with what its
// "standins" block adds, in an order in which each unit uses only units before it.
// Raises Exception when the units would have to use each other in a circle.
std::vector<TPascalUnit> ClassLibraryUnits(const TTypeCatalogue& catalogue,
                                           const TMessageNames& messages);
