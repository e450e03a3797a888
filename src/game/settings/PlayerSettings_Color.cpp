#include "game/settings/PlayerSettings_Color.h"

namespace gloam {

void PlayerSettings_Color::start() {
    Active = SV->LoadBool("PlayerSettings_Color");
    MarkObject->setActive(Active);
    light->setActive(Active);
    c1->setEnabled(Active);
    c2->setEnabled(Active);
    c3->setEnabled(Active);
}

void PlayerSettings_Color::Set() {
    bool on = !Active;
    MarkObject->setActive(on);
    c1->setEnabled(on);
    c2->setEnabled(on);
    c3->setEnabled(on);
    Active = on;
    light->setActive(Active);
    log().info(Active ? "PLAYER SETTINGS: COLOR CORRECTION ON" : "PLAYER SETTINGS: COLOR CORRECTION OFF");
    SV->SaveBool("PlayerSettings_Color", Active);
}

void PlayerSettings_Color::reflect(Fields<PlayerSettings_Color>& f) {
    f.field("c1", &PlayerSettings_Color::c1);
    f.field("c2", &PlayerSettings_Color::c2);
    f.field("c3", &PlayerSettings_Color::c3);
    f.field("MarkObject", &PlayerSettings_Color::MarkObject);
    f.field("SV", &PlayerSettings_Color::SV);
    f.field("light", &PlayerSettings_Color::light);
    f.field("Active", &PlayerSettings_Color::Active).runtime();
    f.op("Set", &PlayerSettings_Color::Set);
}

}  // namespace gloam
