#include "game/settings/PlayerSettings_FPSCounter.h"

namespace gloam {

void PlayerSettings_FPSCounter::start() {
    Active = SV->LoadBool("PlayerSettings_FPSCounter");
    MarkObject->setActive(Active);
    FPS->setActive(Active);
}

void PlayerSettings_FPSCounter::Set() {
    bool on = !Active;
    MarkObject->setActive(on);
    FPS->setActive(on);
    Active = on;
    log().info(Active ? "PLAYER SETTINGS: FPS COUNTER ON" : "PLAYER SETTINGS: FPS COUNTER OFF");
    SV->SaveBool("PlayerSettings_FPSCounter", Active);
}

void PlayerSettings_FPSCounter::reflect(Fields<PlayerSettings_FPSCounter>& f) {
    f.field("MarkObject", &PlayerSettings_FPSCounter::MarkObject);
    f.field("FPS", &PlayerSettings_FPSCounter::FPS);
    f.field("SV", &PlayerSettings_FPSCounter::SV);
    f.field("Active", &PlayerSettings_FPSCounter::Active).runtime();
    f.op("Set", &PlayerSettings_FPSCounter::Set);
}

}  // namespace gloam
