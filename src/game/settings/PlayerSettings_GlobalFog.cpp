#include "game/settings/PlayerSettings_GlobalFog.h"

namespace gloam {

void PlayerSettings_GlobalFog::start() {
    Active = SV->LoadBool("PlayerSettings_GlobalFog");
    MarkObject->setActive(Active);
    c1->setEnabled(Active);
}

void PlayerSettings_GlobalFog::Set() {
    bool on = !Active;
    MarkObject->setActive(on);
    c1->setEnabled(on);
    Active = on;
    log().info(Active ? "PLAYER SETTINGS: GLOBAL-FOG ON" : "PLAYER SETTINGS: GLOBAL-FOG OFF");
    SV->SaveBool("PlayerSettings_GlobalFog", Active);
}

void PlayerSettings_GlobalFog::reflect(Fields<PlayerSettings_GlobalFog>& f) {
    f.field("c1", &PlayerSettings_GlobalFog::c1);
    f.field("MarkObject", &PlayerSettings_GlobalFog::MarkObject);
    f.field("SV", &PlayerSettings_GlobalFog::SV);
    f.field("Active", &PlayerSettings_GlobalFog::Active).runtime();
    f.op("Set", &PlayerSettings_GlobalFog::Set);
}

}  // namespace gloam
