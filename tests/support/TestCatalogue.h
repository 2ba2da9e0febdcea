#pragma once

#include "platform/TypInfo.h"

#include <memory>

// Installs a catalogue parsed from text while it lives; the previous catalogue comes back after.
// Create it before a main window: the window's creation reads the catalogue.
struct ScopedCatalogue : TScopedCatalogue {
    explicit ScopedCatalogue(const char* text)
        : TScopedCatalogue(std::make_unique<TTypeCatalogue>(
              TTypeCatalogue::Parse(QString::fromLatin1(text), QStringLiteral("test")))) {}
};
