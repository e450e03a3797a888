/*
 * Drives an engine-wide setting rather than a scene object, so no effect reference is registered;
 * StoredToggle calls apply at start and on each press.
 */
#include "game/settings/PlayerSettings_VSync.h"

namespace gloam {

void PlayerSettings_VSync::apply(bool on) {
    system().setTargetFrameRate(on ? kCapped : kUncapped);
}

void PlayerSettings_VSync::reflect(Fields<PlayerSettings_VSync>& f) {
    f.field("MarkObject", &PlayerSettings_VSync::MarkObject);
    f.field("SV", &PlayerSettings_VSync::SV);
    f.field("Active", &PlayerSettings_VSync::Active).runtime();
    f.op("Set", &PlayerSettings_VSync::Set);
}

}  // namespace gloam
