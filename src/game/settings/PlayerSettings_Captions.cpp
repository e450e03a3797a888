/*
 * Lists the toggle's shared fields; this option adds none itself.
 */
#include "game/settings/PlayerSettings_Captions.h"

namespace gloam {

void PlayerSettings_Captions::reflect(Fields<PlayerSettings_Captions>& f) {
    reflectToggle(f);
}

}  // namespace gloam
