/*
 * Shows or hides its own mesh by the shared distance and pause rule, and turns the object towards
 * a target. It uses the measuring and deciding halves of the proximity check separately, because
 * it switches a renderer rather than a prompt object.
 */
#include "game/interaction/InteractIcon.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void InteractIcon::start() {
    Object = Ref<MeshRenderer>(getComponent<MeshRenderer>());
    if (!Object) log().error("InteractIcon: " + name() + " has no MeshRenderer to show");
}

void InteractIcon::update() {
    float d = proximity::measure(interactObject, Jogador, TmpDistancia);
    // Without a renderer only the drawing is skipped; the distance is still recorded and the
    // object still turns.
    if (MeshRenderer* r = Object.get()) {
        r->setEnabled(proximity::shows(d, Distancia, pause));
        if (pause->InPause) r->setEnabled(false);
    }
    transform().lookAt(player->position());
}

void InteractIcon::reflect(Fields<InteractIcon>& f) {
    f.field("Object", &InteractIcon::Object).optional();
    f.field("player", &InteractIcon::player);
    f.field("Jogador", &InteractIcon::Jogador);
    f.field("interactObject", &InteractIcon::interactObject);
    f.field("Distancia", &InteractIcon::Distancia);
    f.field("TmpDistancia", &InteractIcon::TmpDistancia).runtime();
    f.field("pause", &InteractIcon::pause);
}

}  // namespace gloam
