// The scare art, painted at load so that the game ships without downloaded pictures: the seven
// jump-scare images ("scare_1" ... "scare_7", stills as the handheld camera would catch them: grain,
// a dark vignette, colour fringes) and the textures of the two figures ("samara_skin", the
// apparition's atlas, and "hatman_cloth"). They are registered with the engine's generated images,
// so scene files name them as sprites or textures.
#pragma once

#include <string>
#include <vector>

#include "engine/core/images.h"

namespace gloam {

// Registers every generator below with the generated images (calling it again changes nothing).
void registerScareArt();

// The names registered, scare images first.
const std::vector<std::string>& scareArtNames();

// Paints one of them afresh, at about `size` wide (0: its usual size); an empty bitmap for a name
// that is not one of them. The registered generators keep what they painted; this does not.
Bitmap paintScareArt(const std::string& name, int size = 0);

}  // namespace gloam
