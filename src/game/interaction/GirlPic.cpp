/*
 * Opens a view from a proximity prompt and uses one flag, Using, to keep the prompt away
 * meanwhile. UseButton sets it, SetOff clears it, and update reads it as the extra condition of
 * the check; nothing is stored.
 */
#include "game/interaction/GirlPic.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void GirlPic::update() {
    proximity::check(interactObject, Jogador, ButtonForShow, Distancia, TmpDistancia, pause,
                     [this] { return !Using; });
}

void GirlPic::UseButton() {
    PaperHUD->setActive(true);
    Using = true;
    // Hides the prompt at once rather than at the next update.
    ButtonForShow->setActive(false);
}

void GirlPic::reflect(Fields<GirlPic>& f) {
    f.field("Jogador", &GirlPic::Jogador);
    f.field("interactObject", &GirlPic::interactObject);
    f.field("ButtonForShow", &GirlPic::ButtonForShow);
    f.field("Distancia", &GirlPic::Distancia);
    f.field("TmpDistancia", &GirlPic::TmpDistancia).runtime();
    f.field("pause", &GirlPic::pause);
    f.field("Using", &GirlPic::Using).runtime();
    f.field("PaperHUD", &GirlPic::PaperHUD);
    f.op("UseButton", &GirlPic::UseButton);
    f.op("SetOff", &GirlPic::SetOff);
}

}  // namespace gloam
