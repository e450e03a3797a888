#include "game/interaction/Interact.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void Interact::update() {
    proximity::check(interactObject, Jogador, ButtonForShow, Distancia, TmpDistancia, pause);
}

void Interact::UseButtonInteract() {
    textToInteract->gameObject().setActive(true);
    // Every press has its own: an earlier one still hides the text 3 s after its own press.
    startSequence(removetxt(), "removetxt");
}

Sequence Interact::removetxt() {
    co_await waitSeconds(3.0f);
    textToInteract->gameObject().setActive(false);
}

void Interact::reflect(Fields<Interact>& f) {
    f.field("Jogador", &Interact::Jogador);
    f.field("interactObject", &Interact::interactObject);
    f.field("ButtonForShow", &Interact::ButtonForShow);
    f.field("Distancia", &Interact::Distancia);
    f.field("TmpDistancia", &Interact::TmpDistancia).runtime();
    f.field("pause", &Interact::pause);
    f.field("textToInteract", &Interact::textToInteract);
    f.op("UseButtonInteract", &Interact::UseButtonInteract);
}

}  // namespace gloam
