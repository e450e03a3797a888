/*
 * Connects the stored toggle to the camera effect: StoredToggle's start and Set call apply with
 * the state, which switches c1 on or off.
 */
#include "game/settings/PlayerSettings_MotionBlur.h"

namespace gloam {

void PlayerSettings_MotionBlur::apply(bool on) {
    c1->setEnabled(on);
}

void PlayerSettings_MotionBlur::reflect(Fields<PlayerSettings_MotionBlur>& f) {
    f.field("c1", &PlayerSettings_MotionBlur::c1);
    f.field("MarkObject", &PlayerSettings_MotionBlur::MarkObject);
    f.field("SV", &PlayerSettings_MotionBlur::SV);
    f.field("Active", &PlayerSettings_MotionBlur::Active).runtime();
    f.op("Set", &PlayerSettings_MotionBlur::Set);
}

}  // namespace gloam
