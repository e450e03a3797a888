/*
 * Supplies only the effect switch and the names the scene uses; reading, check mark, log line and
 * saving come from StoredToggle.
 */
#include "game/settings/PlayerSettings_SunShafts.h"

namespace gloam {

void PlayerSettings_SunShafts::apply(bool on) {
    c1->setEnabled(on);
}

void PlayerSettings_SunShafts::reflect(Fields<PlayerSettings_SunShafts>& f) {
    f.field("c1", &PlayerSettings_SunShafts::c1);
    f.field("MarkObject", &PlayerSettings_SunShafts::MarkObject);
    f.field("SV", &PlayerSettings_SunShafts::SV);
    f.field("Active", &PlayerSettings_SunShafts::Active).runtime();
    f.op("Set", &PlayerSettings_SunShafts::Set);
}

}  // namespace gloam
