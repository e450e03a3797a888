#include "game/settings/PlayerSettings_Captions.h"

namespace gloam {

void PlayerSettings_Captions::reflect(Fields<PlayerSettings_Captions>& f) {
    f.field("MarkObject", &PlayerSettings_Captions::MarkObject);
    f.field("SV", &PlayerSettings_Captions::SV);
    f.field("Active", &PlayerSettings_Captions::Active).runtime();
    f.op("Set", &PlayerSettings_Captions::Set);
}

}  // namespace gloam
