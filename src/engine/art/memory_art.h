// The flashback's memory, painted at load so that the game ships without downloaded pictures: the
// attic by day as Lia remembers it ("flashback_attic"), a washed-out still. Sunlight through the
// gable window lays a patch on the boards and hangs in shafts of dust; Lia sits on the floor with
// her back to us, drawing; and by the window, hardly there, the tall man with the hat stands and
// watches her. The colours are faded to a cream sepia with lifted blacks, a halation at the edges,
// grain, a light leak and a few scratches, as an old photograph keeps a day. Deterministic: the same
// size paints the same pixels.
#pragma once

#include "engine/core/images.h"

namespace gloam {

// The still at `width` pixels wide (0: its usual 480), 16:9.
Bitmap paintAtticMemory(int width = 0);

// Registers "flashback_attic" with the generated images (calling it again changes nothing); a
// size once painted is kept.
void registerMemoryArt();

}  // namespace gloam
