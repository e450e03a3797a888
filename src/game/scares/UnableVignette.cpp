/*
 * Hides the HUD at the start and leaves a timed sequence to bring it back and end the vignette.
 */
#include "game/scares/UnableVignette.h"

namespace gloam {

void UnableVignette::start() {
    startSequence(removeVig(), "removeVig");
    // The sequence touches the canvas only after its wait, so this hiding holds until then.
    canvas->setActive(false);
}

Sequence UnableVignette::removeVig() {
    co_await waitSeconds(kHoldTime);
    canvas->setActive(true);
    vig->setEnabled(false);
}

void UnableVignette::reflect(Fields<UnableVignette>& f) {
    f.field("vig", &UnableVignette::vig);
    f.field("canvas", &UnableVignette::canvas);
}

}  // namespace gloam
