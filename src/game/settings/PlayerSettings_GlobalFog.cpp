/*
 * Passes the option's state to the global fog effect and lists the option's fields.
 */
#include "game/settings/PlayerSettings_GlobalFog.h"

namespace gloam {

void PlayerSettings_GlobalFog::apply(bool on) {
    c1->setEnabled(on);
}

// Names the inherited members one by one, where other options call reflectToggle.
void PlayerSettings_GlobalFog::reflect(Fields<PlayerSettings_GlobalFog>& f) {
    f.field("c1", &PlayerSettings_GlobalFog::c1);
    f.field("MarkObject", &PlayerSettings_GlobalFog::MarkObject);
    f.field("SV", &PlayerSettings_GlobalFog::SV);
    f.field("Active", &PlayerSettings_GlobalFog::Active).runtime();
    f.op("Set", &PlayerSettings_GlobalFog::Set);
}

}  // namespace gloam
