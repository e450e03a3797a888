// The sheet a note is read on, painted at load so that the game ships without downloaded pictures
// ("note_paper"): an old sheet of writing paper, off-white gone warm with age, its tone a little
// uneven, with the fibres of the pulp in it, two creases where it was folded in three to fit an
// envelope, a few spots of foxing, edges browned by handling and a torn, ragged outline (transparent
// outside it). Its shape is the note view's sheet (25 wide by 26 high). Deterministic: the same size
// paints the same pixels.
#pragma once

#include "engine/core/images.h"

namespace gloam {

// The sheet at `width` pixels wide (0: its usual 512).
Bitmap paintNotePaper(int width = 0);

// Registers "note_paper" with the generated images (calling it again changes nothing); a size once
// painted is kept.
void registerPaperArt();

}  // namespace gloam
