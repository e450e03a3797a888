#include "game/settings/PlayerSettings_InvertLook.h"

namespace gloam {

void PlayerSettings_InvertLook::apply(bool on) {
    fps->m_MouseLook.invertY = on;
}

void PlayerSettings_InvertLook::reflect(Fields<PlayerSettings_InvertLook>& f) {
    f.field("fps", &PlayerSettings_InvertLook::fps);
    f.field("MarkObject", &PlayerSettings_InvertLook::MarkObject);
    f.field("SV", &PlayerSettings_InvertLook::SV);
    f.field("Active", &PlayerSettings_InvertLook::Active).runtime();
    f.op("Set", &PlayerSettings_InvertLook::Set);
}

}  // namespace gloam
