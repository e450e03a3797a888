// The marks on the HUD's round thumb buttons, painted by name so that a button says what it does
// in every language without a word to fit: "icon_jump" (an arrow up), "icon_run" (two chevrons
// forward), "icon_crouch" (a chevron down onto the floor), "icon_camera" (a camcorder),
// "icon_night" (a crescent moon) and "icon_zoom" (a magnifying glass). White shapes with soft edges
// on a clear ground, to be tinted by the image's colour. Deterministic.
#pragma once

#include "engine/core/images.h"

namespace gloam {

// The icon of that name (one of the above) `size` pixels square; an empty bitmap for another name.
Bitmap paintHudIcon(const std::string& name, int size);

// Registers the icons with the generated images (calling it again changes nothing).
void registerHudIcons();

}  // namespace gloam
