#pragma once

#include "platform/TypInfo.h"

#include <initializer_list>
#include <memory>

// Installs a catalogue parsed from text while it lives; the previous catalogue comes back after.
// Create it before a main window: the window's creation reads the catalogue.
struct ScopedCatalogue : TScopedCatalogue {
    explicit ScopedCatalogue(const char* text)
        : TScopedCatalogue(std::make_unique<TTypeCatalogue>(
              TTypeCatalogue::Parse(QString::fromLatin1(text), QStringLiteral("test")))) {}
};

// One expected answer of TTypeCatalogue::FindDispatch; Heading nullptr: the class has none.
struct TDispatchCase {
    const char* Class;
    const char* Event;
    const char* Heading;
    const char* Owner;
    TDispatchBinding Binding;
    const char* InheritedArgs;
};

void ExpectDispatches(const TTypeCatalogue& catalogue, std::initializer_list<TDispatchCase> cases);
