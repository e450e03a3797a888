#include "game/settings/PlayerSettings_CaptionsLarge.h"

namespace gloam {

void PlayerSettings_CaptionsLarge::reflect(Fields<PlayerSettings_CaptionsLarge>& f) {
    f.field("MarkObject", &PlayerSettings_CaptionsLarge::MarkObject);
    f.field("SV", &PlayerSettings_CaptionsLarge::SV);
    f.field("Active", &PlayerSettings_CaptionsLarge::Active).runtime();
    f.op("Set", &PlayerSettings_CaptionsLarge::Set);
}

}  // namespace gloam
