#include "game/settings/PlayerSettings_Water.h"

namespace gloam {

void PlayerSettings_Water::start() {
    waterLevel = SV->LoadBool("PlayerSettings_Water");
    if (waterLevel) {
        waterQuality->setQuality(Water::High);
        markOb->setActive(true);
    } else {
        waterQuality->setQuality(Water::Low);
        markOb->setActive(false);
    }
}

void PlayerSettings_Water::Set() {
    if (waterLevel) {
        markOb->setActive(false);
        waterQuality->setQuality(Water::Low);
    } else {
        markOb->setActive(true);
        waterQuality->setQuality(Water::High);
    }
    waterLevel = !waterLevel;
    SV->SaveBool("PlayerSettings_Water", waterLevel);
}

void PlayerSettings_Water::reflect(Fields<PlayerSettings_Water>& f) {
    f.field("waterQuality", &PlayerSettings_Water::waterQuality);
    f.field("waterLevel", &PlayerSettings_Water::waterLevel).runtime();
    f.field("SV", &PlayerSettings_Water::SV);
    f.field("markOb", &PlayerSettings_Water::markOb);
    f.op("Set", &PlayerSettings_Water::Set);
}

}  // namespace gloam
