/*
 * Switches three colour-correction effects and a light object together from one option.
 */
#include "game/settings/PlayerSettings_Color.h"

namespace gloam {

void PlayerSettings_Color::apply(bool on) {
    c1->setEnabled(on);
    c2->setEnabled(on);
    c3->setEnabled(on);
    // The light is a whole object, so it is made active or inactive, while the effects are
    // components that are enabled or disabled.
    light->setActive(on);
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
