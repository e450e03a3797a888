#include "game/settings/PlayerSettings_MotionBlur.h"

namespace gloam {

void PlayerSettings_MotionBlur::start() {
    Active = SV->LoadBool("PlayerSettings_Blur");
    MarkObject->setActive(Active);
    c1->setEnabled(Active);
}

void PlayerSettings_MotionBlur::Set() {
    bool on = !Active;
    MarkObject->setActive(on);
    c1->setEnabled(on);
    Active = on;
    log().info(Active ? "PLAYER SETTINGS: BLUR ON" : "PLAYER SETTINGS: BLUR OFF");
    SV->SaveBool("PlayerSettings_Blur", Active);
}

void PlayerSettings_MotionBlur::reflect(Fields<PlayerSettings_MotionBlur>& f) {
    f.field("c1", &PlayerSettings_MotionBlur::c1);
    f.field("MarkObject", &PlayerSettings_MotionBlur::MarkObject);
    f.field("SV", &PlayerSettings_MotionBlur::SV);
    f.field("Active", &PlayerSettings_MotionBlur::Active).runtime();
    f.op("Set", &PlayerSettings_MotionBlur::Set);
}

}  // namespace gloam
