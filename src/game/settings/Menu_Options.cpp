/*
 * Reads the stored colour choice once and gives it to three effects. It shares its key with
 * PlayerSettings_Color, so both must use the same text.
 */
#include "game/settings/Menu_Options.h"

namespace gloam {

void Menu_Options::start() {
    b1 = SV->LoadBool("PlayerSettings_Color");
    c1->setEnabled(b1);
    c2->setEnabled(b1);
    c3->setEnabled(b1);
}

void Menu_Options::reflect(Fields<Menu_Options>& f) {
    f.field("SV", &Menu_Options::SV);
    f.field("b1", &Menu_Options::b1).runtime();
    f.field("c1", &Menu_Options::c1);
    f.field("c2", &Menu_Options::c2);
    f.field("c3", &Menu_Options::c3);
}

}  // namespace gloam
