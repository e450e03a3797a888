#include "game/interaction/ItemTweak_Teto.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void ItemTweak_Teto::start() {
    WithItem = SV->LoadBool("PlayerSettings_ItemTweak_Teto");
    if (WithItem) destroy(gameObject());
}

void ItemTweak_Teto::update() {
    proximity::check(interactObject, Jogador, ButtonForShow, Distancia, TmpDistancia, pause);
}

void ItemTweak_Teto::TakeItem() {
    if (WithItem) return;
    WithItem = true;
    destroy(gameObject());  // leaves at the end of the frame; the steps below still run
    SV->SaveBool("PlayerSettings_ItemTweak_Teto", true);
    ButtonForShow->setActive(false);
}

void ItemTweak_Teto::onDestroy() {
    // The step that runs after the press in the same frame showed the prompt again; nothing would
    // hide it once the tool has gone.
    if (GameObject* p = ButtonForShow.get()) p->setActive(false);
}

void ItemTweak_Teto::reflect(Fields<ItemTweak_Teto>& f) {
    f.field("WithItem", &ItemTweak_Teto::WithItem);
    f.field("SV", &ItemTweak_Teto::SV);
    f.field("Jogador", &ItemTweak_Teto::Jogador);
    f.field("interactObject", &ItemTweak_Teto::interactObject);
    f.field("ButtonForShow", &ItemTweak_Teto::ButtonForShow);
    f.field("Distancia", &ItemTweak_Teto::Distancia);
    f.field("TmpDistancia", &ItemTweak_Teto::TmpDistancia).runtime();
    f.field("pause", &ItemTweak_Teto::pause);
    f.op("TakeItem", &ItemTweak_Teto::TakeItem);
}

}  // namespace gloam
