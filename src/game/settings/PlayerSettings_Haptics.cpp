/*
 * Reflects the toggle only; hapticsOn reads the choice when needed.
 */
#include "game/settings/PlayerSettings_Haptics.h"

namespace gloam {

void PlayerSettings_Haptics::reflect(Fields<PlayerSettings_Haptics>& f) {
    reflectToggle(f);
}

}  // namespace gloam
