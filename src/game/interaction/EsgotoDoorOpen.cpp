/*
 * Keeps a door object's active state the inverse of a stored flag, reloaded each frame.
 */
#include "game/interaction/EsgotoDoorOpen.h"

namespace gloam {

void EsgotoDoorOpen::update() {
    Active = SV->LoadBool("PlayerSettings_Key_1");
    Door->setActive(!Active);
}

// Lasts until the next update, which sets both values again from the stored flag.
void EsgotoDoorOpen::OpenDoor() {
    Active = true;
    Door->setActive(false);
}

void EsgotoDoorOpen::reflect(Fields<EsgotoDoorOpen>& f) {
    f.field("Active", &EsgotoDoorOpen::Active).runtime();
    f.field("SV", &EsgotoDoorOpen::SV);
    f.field("Door", &EsgotoDoorOpen::Door);
    f.op("OpenDoor", &EsgotoDoorOpen::OpenDoor);
}

}  // namespace gloam
