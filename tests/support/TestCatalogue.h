#pragma once

#include "platform/TypInfo.h"

#include <memory>

// Installs a catalogue parsed from text while it lives; the shipped catalogue comes back after.
// Create it before a main window: the window's creation reads the catalogue.
struct ScopedCatalogue {
    explicit ScopedCatalogue(const char* text) {
        SetCatalogue(std::make_unique<TTypeCatalogue>(
            TTypeCatalogue::Parse(QString::fromLatin1(text), QStringLiteral("test"))));
    }
    ~ScopedCatalogue() { SetCatalogue(nullptr); }
    ScopedCatalogue(const ScopedCatalogue&) = delete;
    ScopedCatalogue& operator=(const ScopedCatalogue&) = delete;
};
