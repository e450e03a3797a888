/*
 * Runs a door whose prompt follows the shared proximity check each frame and whose press only
 * gives a timed message. TryToOpen turns the sound object and text on, and endLockedMessage turns
 * both off.
 */
#include "game/interaction/Corrente_Door.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void Corrente_Door::start() {
    LockedText->gameObject().setActive(false);
}

void Corrente_Door::update() {
    proximity::check(Porta, Jogador, ButtonForShow, Distancia, TmpDistancia, pause);
}

void Corrente_Door::TryToOpen() {
    SoundLocked->setActive(true);
    LockedText->gameObject().setActive(true);
    // Earlier sequences are not stopped, so each press hides the message 3 s after itself: with
    // presses at 0 s and 2 s, it goes at 3 s.
    startSequence(endLockedMessage(), "endLockedMessage");
}

Sequence Corrente_Door::endLockedMessage() {
    co_await waitSeconds(3.0f);
    LockedText->gameObject().setActive(false);
    SoundLocked->setActive(false);
}

void Corrente_Door::reflect(Fields<Corrente_Door>& f) {
    f.field("SoundLocked", &Corrente_Door::SoundLocked);
    f.field("Jogador", &Corrente_Door::Jogador);
    f.field("Porta", &Corrente_Door::Porta);
    f.field("ButtonForShow", &Corrente_Door::ButtonForShow);
    f.field("Distancia", &Corrente_Door::Distancia);
    f.field("TmpDistancia", &Corrente_Door::TmpDistancia).runtime();
    f.field("pause", &Corrente_Door::pause);
    f.field("LockedText", &Corrente_Door::LockedText);
    f.op("TryToOpen", &Corrente_Door::TryToOpen);
}

}  // namespace gloam
