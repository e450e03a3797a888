#include "game/settings/PlayerSettings_SunShafts.h"

namespace gloam {

void PlayerSettings_SunShafts::start() {
    Active = SV->LoadBool("PlayerSettings_SunShafts");
    MarkObject->setActive(Active);
    c1->setEnabled(Active);
}

void PlayerSettings_SunShafts::Set() {
    bool on = !Active;
    MarkObject->setActive(on);
    c1->setEnabled(on);
    Active = on;
    log().info(Active ? "PLAYER SETTINGS: SUN SHAFTS ON" : "PLAYER SETTINGS: SUN SHAFTS OFF");
    SV->SaveBool("PlayerSettings_SunShafts", Active);
}

void PlayerSettings_SunShafts::reflect(Fields<PlayerSettings_SunShafts>& f) {
    f.field("c1", &PlayerSettings_SunShafts::c1);
    f.field("MarkObject", &PlayerSettings_SunShafts::MarkObject);
    f.field("SV", &PlayerSettings_SunShafts::SV);
    f.field("Active", &PlayerSettings_SunShafts::Active).runtime();
    f.op("Set", &PlayerSettings_SunShafts::Set);
}

}  // namespace gloam
