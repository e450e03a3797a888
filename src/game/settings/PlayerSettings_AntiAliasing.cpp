#include "game/settings/PlayerSettings_AntiAliasing.h"

namespace gloam {

void PlayerSettings_AntiAliasing::start() {
    Active = SV->LoadBool("PlayerSettings_AntiAliasing");
    MarkObject->setActive(Active);
    c1->setEnabled(Active);
}

void PlayerSettings_AntiAliasing::Set() {
    bool on = !Active;
    MarkObject->setActive(on);
    c1->setEnabled(on);
    Active = on;
    log().info(Active ? "PLAYER SETTINGS: ANTI-ALIASING ON" : "PLAYER SETTINGS: ANTI-ALIASING OFF");
    SV->SaveBool("PlayerSettings_AntiAliasing", Active);
}

void PlayerSettings_AntiAliasing::reflect(Fields<PlayerSettings_AntiAliasing>& f) {
    f.field("c1", &PlayerSettings_AntiAliasing::c1);
    f.field("MarkObject", &PlayerSettings_AntiAliasing::MarkObject);
    f.field("SV", &PlayerSettings_AntiAliasing::SV);
    f.field("Active", &PlayerSettings_AntiAliasing::Active).runtime();
    f.op("Set", &PlayerSettings_AntiAliasing::Set);
}

}  // namespace gloam
