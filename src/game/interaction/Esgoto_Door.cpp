/*
 * Sets the doors from a stored flag once, at start; a change to the flag during the run takes
 * effect here only through SetDoors.
 */
#include "game/interaction/Esgoto_Door.h"

namespace gloam {

void Esgoto_Door::start() {
    // Paper stores this same key when its PaperID is 1.
    Active = SV->LoadBool("PlayerSettings_Readed1");
    DoorsActive = Active;
    Doors->setActive(!Active);
}

void Esgoto_Door::SetDoors() {
    Active = true;
    Doors->setActive(false);
    DoorsActive = true;
    SV->SaveBool("PlayerSettings_DoorsActive", true);
}

void Esgoto_Door::reflect(Fields<Esgoto_Door>& f) {
    f.field("SV", &Esgoto_Door::SV);
    f.field("Active", &Esgoto_Door::Active).runtime();
    f.field("DoorsActive", &Esgoto_Door::DoorsActive).runtime();
    f.field("Doors", &Esgoto_Door::Doors);
    f.op("SetDoors", &Esgoto_Door::SetDoors);
}

}  // namespace gloam
