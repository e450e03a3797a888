/*
 * Keeps a door open or closed across saves, with status true meaning closed. Exactly one of the
 * two door objects is shown. CloseDoor() stores true and nothing here stores false, so closing is
 * one-way in this script.
 */
#include "game/interaction/AutomaticDoorClose.h"

namespace gloam {

void AutomaticDoorClose::start() {
    status = SV->LoadBool("PlayerSettings_DoorStatus");
    doorClose->setActive(status);
    doorOpen->setActive(!status);
}

void AutomaticDoorClose::CloseDoor() {
    doorClose->setActive(true);
    doorOpen->setActive(false);
    status = true;
    SV->SaveBool("PlayerSettings_DoorStatus", true);
}

void AutomaticDoorClose::reflect(Fields<AutomaticDoorClose>& f) {
    f.field("doorClose", &AutomaticDoorClose::doorClose);
    f.field("doorOpen", &AutomaticDoorClose::doorOpen);
    f.field("SV", &AutomaticDoorClose::SV);
    f.field("status", &AutomaticDoorClose::status).runtime();
    f.op("CloseDoor", &AutomaticDoorClose::CloseDoor);
}

}  // namespace gloam
