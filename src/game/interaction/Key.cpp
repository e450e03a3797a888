/*
 * Lets the player pick up a key and keeps the result in WithTheKey, which DoorLocked reads through
 * its reference to decide whether it may unlock. The stored flag restores that state at start, so
 * a key taken in an earlier run still opens its door.
 */
#include "game/interaction/Key.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void Key::start() {
    WithTheKey = SV->LoadBool(storedKey());
    KeyObject->setActive(!WithTheKey);
}

void Key::update() {
    proximity::check(KeyObject, Jogador, ButtonForShow, Distancia, TmpDistancia, pause);
}

void Key::TakeKey() {
    // A repeated press changes nothing and stores nothing.
    if (WithTheKey) return;
    WithTheKey = true;
    SV->SaveBool(storedKey(), true);
    ButtonForShow->setActive(false);
    KeyObject->setActive(false);
}

void Key::reflect(Fields<Key>& f) {
    f.field("SV", &Key::SV);
    f.field("KeyID", &Key::KeyID);
    f.field("WithTheKey", &Key::WithTheKey);
    f.field("KeyObject", &Key::KeyObject);
    f.field("Jogador", &Key::Jogador);
    f.field("ButtonForShow", &Key::ButtonForShow);
    f.field("Distancia", &Key::Distancia);
    f.field("TmpDistancia", &Key::TmpDistancia).runtime();
    f.field("pause", &Key::pause);
    f.op("TakeKey", &Key::TakeKey);
}

}  // namespace gloam
