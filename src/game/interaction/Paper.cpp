/*
 * Turns a note in the level into a full-screen view and a stored flag. start sets the note and its
 * marker from that flag, update runs the prompt, and ReadPaper opens the view and puts the note
 * away; closing the view is left to other code.
 */
#include "game/interaction/Paper.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void Paper::start() {
    Readed = SV->LoadBool(storedKey());
    // The view starts hidden whether or not the note was read.
    PaperHUD->setActive(false);
    paper->setActive(!Readed);
    interactIcon->setActive(!Readed);
}

void Paper::update() {
    proximity::check(paper, Jogador, ButtonForShow, Distancia, TmpDistancia, pause);
}

void Paper::ReadPaper() {
    PaperHUD->setActive(true);
    Readed = true;
    // With PaperID 1 this is the flag that Esgoto_Door loads at its start.
    SV->SaveBool(storedKey(), true);
    paper->setActive(false);
    ButtonForShow->setActive(false);
    interactIcon->setActive(false);
}

void Paper::reflect(Fields<Paper>& f) {
    f.field("Jogador", &Paper::Jogador);
    f.field("paper", &Paper::paper);
    f.field("PaperHUD", &Paper::PaperHUD);
    f.field("ButtonForShow", &Paper::ButtonForShow);
    f.field("SV", &Paper::SV);
    f.field("Readed", &Paper::Readed).runtime();
    f.field("PaperID", &Paper::PaperID);
    f.field("Distancia", &Paper::Distancia);
    f.field("TmpDistancia", &Paper::TmpDistancia).runtime();
    f.field("pause", &Paper::pause);
    f.field("interactIcon", &Paper::interactIcon);
    f.op("ReadPaper", &Paper::ReadPaper);
}

}  // namespace gloam
