/*
 * Drives a door with two looks, shut and open, from one flag, DoorHasLocked. The flag is loaded at
 * start, gates the prompt in update and is set by OpenDoor when the referenced Key reports itself
 * taken. OpenDoor only starts the feedback; a timed sequence for each outcome ends it, and the
 * unlocking one also swaps the two door objects.
 */
#include "game/interaction/DoorLocked.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void DoorLocked::start() {
    DoorHasLocked = SV->LoadBool(storedKey());
    if (DoorHasLocked) {
        doorLocked->setActive(false);
        doorOpened->setActive(true);
    } else {
        doorLocked->setActive(true);
        doorOpened->setActive(false);
    }
}

void DoorLocked::update() {
    // DoorHasLocked is set at the press, so the prompt goes at the next step, while the door still
    // looks shut for the rest of the 1.3 s.
    proximity::check(door, Jogador, ButtonForShow, Distancia, TmpDistancia, pause,
                     [this] { return !DoorHasLocked; });
}

void DoorLocked::OpenDoor() {
    if (key->WithTheKey) {
        DoorHasLocked = true;
        // Stored before the unlocking ends: leaving the level meanwhile still finds the door open.
        SV->SaveBool(storedKey(), true);
        textUnlocking->gameObject().setActive(true);
        Joystick->setActive(false);
        audioUnlocking->setActive(true);
        startSequence(finishUnlocking(), "finishUnlocking");
    } else {
        textLocked->gameObject().setActive(true);
        audioLocked->setActive(true);
        startSequence(removeText(), "removeText");
    }
}

// Ends what OpenDoor began, and gives the joystick back last.
Sequence DoorLocked::finishUnlocking() {
    co_await waitSeconds(1.3f);
    doorLocked->setActive(false);
    doorOpened->setActive(true);
    ButtonForShow->setActive(false);
    audioUnlocking->setActive(false);
    // A failed try shortly before may still be showing its text: failing at 0 s and unlocking at 1
    // s clears it here at 2.3 s, ahead of removeText at 3 s.
    textLocked->gameObject().setActive(false);
    textUnlocking->gameObject().setActive(false);
    Joystick->setActive(true);
}

Sequence DoorLocked::removeText() {
    co_await waitSeconds(3.0f);
    textLocked->gameObject().setActive(false);
    audioLocked->setActive(false);
}

void DoorLocked::reflect(Fields<DoorLocked>& f) {
    f.field("SV", &DoorLocked::SV);
    f.field("DoorHasLocked", &DoorLocked::DoorHasLocked).runtime();
    f.field("DoorID", &DoorLocked::DoorID);
    f.field("doorLocked", &DoorLocked::doorLocked);
    f.field("doorOpened", &DoorLocked::doorOpened);
    f.field("key", &DoorLocked::key);
    f.field("Jogador", &DoorLocked::Jogador);
    f.field("door", &DoorLocked::door);
    f.field("ButtonForShow", &DoorLocked::ButtonForShow);
    f.field("Distancia", &DoorLocked::Distancia);
    f.field("TmpDistancia", &DoorLocked::TmpDistancia).runtime();
    f.field("pause", &DoorLocked::pause);
    f.field("Joystick", &DoorLocked::Joystick);
    f.field("audioUnlocking", &DoorLocked::audioUnlocking);
    f.field("audioLocked", &DoorLocked::audioLocked);
    f.field("textUnlocking", &DoorLocked::textUnlocking);
    f.field("textLocked", &DoorLocked::textLocked);
    f.op("OpenDoor", &DoorLocked::OpenDoor);
}

}  // namespace gloam
