#pragma once

// The host program's start-up and shut-down around the package.

// Gives the user's settings store the catalogue's palette pages when it has no palette key
// yet; a key the user has is left alone. Throws Exception when the store fails.
void SeedPaletteKey();

// The whole program: command line, catalogue, settings, package, window and event loop.
int RunHost(int argc, char** argv);
