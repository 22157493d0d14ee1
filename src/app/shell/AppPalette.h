#pragma once
// The application's palette as its windows read it. Some styles (Adwaita-Dark among them)
// give placeholder texts the colour of typed text, so hints and empty fields' prompts read as
// values; where the placeholder role equals the text role, it becomes the text colour at half
// strength, as Qt's own palettes have it. A palette with a placeholder colour of its own is
// left as it is, and so is the application palette then (no palette is set, so the desktop
// keeps changing it).
#include <QPalette>

namespace AppPalette {

// The palette with its placeholder colour mended where it was the text colour.
QPalette mended(const QPalette& palette);

// Mends the application's palette now and whenever it changes; the windows call it as they
// are made, and only the first call does anything.
void follow();

} // namespace AppPalette
