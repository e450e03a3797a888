/*
 * Keeps the choice in waterLevel and mirrors it to the water surface and the mark. start takes it
 * from the store; Set flips it and saves the result.
 */
#include "game/settings/PlayerSettings_Water.h"

namespace gloam {

void PlayerSettings_Water::start() {
    waterLevel = SV->LoadBool("PlayerSettings_Water");
    if (waterLevel) {
        setWater(Water::High);
        markOb->setActive(true);
    } else {
        setWater(Water::Low);
        markOb->setActive(false);
    }
}

void PlayerSettings_Water::Set() {
    // waterLevel still holds the old choice here, so true means this press turns the option off.
    if (waterLevel) {
        markOb->setActive(false);
        setWater(Water::Low);
    } else {
        markOb->setActive(true);
        setWater(Water::High);
    }
    waterLevel = !waterLevel;
    SV->SaveBool("PlayerSettings_Water", waterLevel);
}

void PlayerSettings_Water::setWater(int quality) {
    // The reference is optional: without a surface, the mark and the stored choice still change.
    if (waterQuality) waterQuality->setQuality(quality);
}

void PlayerSettings_Water::reflect(Fields<PlayerSettings_Water>& f) {
    f.field("waterQuality", &PlayerSettings_Water::waterQuality).optional();
    f.field("waterLevel", &PlayerSettings_Water::waterLevel).runtime();
    f.field("SV", &PlayerSettings_Water::SV);
    f.field("markOb", &PlayerSettings_Water::markOb);
    f.op("Set", &PlayerSettings_Water::Set);
}

}  // namespace gloam
