/*
 * Shows or hides the frame-rate display according to its option.
 */
#include "game/settings/PlayerSettings_FPSCounter.h"

namespace gloam {

void PlayerSettings_FPSCounter::apply(bool on) {
    // Switches the whole object rather than one component, so whatever else sits on that object
    // goes on and off with it.
    FPS->setActive(on);
}

void PlayerSettings_FPSCounter::reflect(Fields<PlayerSettings_FPSCounter>& f) {
    f.field("MarkObject", &PlayerSettings_FPSCounter::MarkObject);
    f.field("FPS", &PlayerSettings_FPSCounter::FPS);
    f.field("SV", &PlayerSettings_FPSCounter::SV);
    f.field("Active", &PlayerSettings_FPSCounter::Active).runtime();
    f.op("Set", &PlayerSettings_FPSCounter::Set);
}

}  // namespace gloam
