/*
 * Passes the option's state to the anti-aliasing effect; apply only switches the effect and stores
 * nothing itself.
 */
#include "game/settings/PlayerSettings_AntiAliasing.h"

namespace gloam {

void PlayerSettings_AntiAliasing::apply(bool on) {
    c1->setEnabled(on);
}

// MarkObject, SV, Active and Set are inherited, yet listed here by hand, so a rename in the base
// must be followed here.
void PlayerSettings_AntiAliasing::reflect(Fields<PlayerSettings_AntiAliasing>& f) {
    f.field("c1", &PlayerSettings_AntiAliasing::c1);
    f.field("MarkObject", &PlayerSettings_AntiAliasing::MarkObject);
    f.field("SV", &PlayerSettings_AntiAliasing::SV);
    f.field("Active", &PlayerSettings_AntiAliasing::Active).runtime();
    f.op("Set", &PlayerSettings_AntiAliasing::Set);
}

}  // namespace gloam
