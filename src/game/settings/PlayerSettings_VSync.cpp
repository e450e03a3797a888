#include "game/settings/PlayerSettings_VSync.h"

namespace gloam {

void PlayerSettings_VSync::start() {
    Active = SV->LoadBool("PlayerSettings_VSync");
    if (Active) {
        MarkObject->setActive(true);
        system().setTargetFrameRate(kCapped);
    } else {
        MarkObject->setActive(false);
        system().setTargetFrameRate(kUncapped);
    }
}

void PlayerSettings_VSync::Set() {
    if (Active) {
        MarkObject->setActive(false);
        Active = false;
        system().setTargetFrameRate(kUncapped);
        log().info("PLAYER SETTINGS: VSYNC OFF");
    } else {
        MarkObject->setActive(true);
        Active = true;
        system().setTargetFrameRate(kCapped);
        log().info("PLAYER SETTINGS: VSYNC ON");
    }
    SV->SaveBool("PlayerSettings_VSync", Active);
}

void PlayerSettings_VSync::reflect(Fields<PlayerSettings_VSync>& f) {
    f.field("MarkObject", &PlayerSettings_VSync::MarkObject);
    f.field("SV", &PlayerSettings_VSync::SV);
    f.field("Active", &PlayerSettings_VSync::Active).runtime();
    f.op("Set", &PlayerSettings_VSync::Set);
}

}  // namespace gloam
