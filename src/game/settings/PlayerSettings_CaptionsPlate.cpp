#include "game/settings/PlayerSettings_CaptionsPlate.h"

namespace gloam {

void PlayerSettings_CaptionsPlate::reflect(Fields<PlayerSettings_CaptionsPlate>& f) {
    f.field("MarkObject", &PlayerSettings_CaptionsPlate::MarkObject);
    f.field("SV", &PlayerSettings_CaptionsPlate::SV);
    f.field("Active", &PlayerSettings_CaptionsPlate::Active).runtime();
    f.op("Set", &PlayerSettings_CaptionsPlate::Set);
}

}  // namespace gloam
