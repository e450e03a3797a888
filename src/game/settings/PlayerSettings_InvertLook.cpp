/*
 * Copies the option into the player controller's mouse look, whose invertY flag then holds the
 * choice.
 */
#include "game/settings/PlayerSettings_InvertLook.h"

namespace gloam {

void PlayerSettings_InvertLook::apply(bool on) {
    fps->m_MouseLook.invertY = on;
}

void PlayerSettings_InvertLook::reflect(Fields<PlayerSettings_InvertLook>& f) {
    f.field("fps", &PlayerSettings_InvertLook::fps);
    reflectToggle(f);
}

}  // namespace gloam
