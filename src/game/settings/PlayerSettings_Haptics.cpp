#include "game/settings/PlayerSettings_Haptics.h"

namespace gloam {

void PlayerSettings_Haptics::reflect(Fields<PlayerSettings_Haptics>& f) {
    f.field("MarkObject", &PlayerSettings_Haptics::MarkObject);
    f.field("SV", &PlayerSettings_Haptics::SV);
    f.field("Active", &PlayerSettings_Haptics::Active).runtime();
    f.op("Set", &PlayerSettings_Haptics::Set);
}

}  // namespace gloam
