/*
 * Exposes just the common toggle fields through the base's helper.
 */
#include "game/settings/PlayerSettings_CaptionsPlate.h"

namespace gloam {

void PlayerSettings_CaptionsPlate::reflect(Fields<PlayerSettings_CaptionsPlate>& f) {
    reflectToggle(f);
}

}  // namespace gloam
