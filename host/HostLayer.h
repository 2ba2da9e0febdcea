#pragma once

#include <QString>

// The host program's start-up and shut-down around the package.

// The IDE's palette configuration key, whose value names are the palette pages.
inline constexpr const char* PaletteKey = "Software\\Borland\\Delphi\\4.0\\Palette";

// Gives the user's settings store the catalogue's palette pages when it has no palette key
// yet; a key the user has is left alone. Throws Exception when the store fails.
void SeedPaletteKey();

// Loads the class catalogue; "" when it is sound, else the reason it cannot be used.
QString CatalogueProblem();

// The whole program: command line, catalogue, settings, package, window and event loop.
int RunHost(int argc, char** argv);
