/*
 * Switches the night-vision effect with its own object, doing nothing when the reference is empty.
 */
#include "game/camera/NightVisionLook.h"

namespace gloam {

void NightVisionLook::follow(bool on) {
    if (NightVision* e = effect.get()) e->setEnabled(on);
}

void NightVisionLook::reflect(Fields<NightVisionLook>& f) {
    f.field("effect", &NightVisionLook::effect);
}

}  // namespace gloam
