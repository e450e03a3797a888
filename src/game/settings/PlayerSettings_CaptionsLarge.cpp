/*
 * Reflects the shared toggle fields alone, having none of its own.
 */
#include "game/settings/PlayerSettings_CaptionsLarge.h"

namespace gloam {

void PlayerSettings_CaptionsLarge::reflect(Fields<PlayerSettings_CaptionsLarge>& f) {
    reflectToggle(f);
}

}  // namespace gloam
