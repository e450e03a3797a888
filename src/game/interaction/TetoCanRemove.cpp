/*
 * Handles a hatch with two flags: HasAberto, which is stored and never goes back to false once
 * set, and Cooldown, which lives only between a press and the end of RemoveText. The prompt needs
 * both to be false. TryOpenThat decides the outcome from the tool's WithItem, then runs the same
 * closing steps for either result.
 */
#include "game/interaction/TetoCanRemove.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void TetoCanRemove::start() {
    HasAberto = SV->LoadBool("PlayerSettings_Teto");
    if (HasAberto) {
        BlockerObject->setActive(false);
        // HasAberto is already true here, so a check that still ran would keep the prompt hidden.
        destroy(gameObject());
    } else {
        BlockerObject->setActive(true);
    }
}

void TetoCanRemove::update() {
    proximity::check(interactObject, Jogador, ButtonForShow, Distancia, TmpDistancia, pause,
                     [this] { return !HasAberto && !Cooldown; });
}

void TetoCanRemove::TryOpenThat() {
    // The tool's object may have left the level already; its script stays readable.
    bool withTool = item->WithItem;
    // Three cases: closed without the tool shows the text, closed with it opens the hatch, and
    // already open changes neither.
    if (!withTool && !HasAberto) {
        Text->setActive(false);
        Text->setActive(true);  // shows afresh
    } else if (withTool && !HasAberto) {
        ButtonForShow->setActive(false);
        HasAberto = true;
    }
    Cooldown = true;
    BlockerObject->setActive(!HasAberto);
    // Stored after every press, so a try without the tool writes false.
    SV->SaveBool("PlayerSettings_Teto", HasAberto);
    ButtonForShow->setActive(false);
    startSequence(RemoveText(), "RemoveText");
}

Sequence TetoCanRemove::RemoveText() {
    co_await waitSeconds(3.0f);
    Text->setActive(false);
    // Lets the check show the prompt again, which for a closed hatch means another try is
    // possible.
    Cooldown = false;
    BlockerObject->setActive(!HasAberto);
    ButtonForShow->setActive(true);  // the next step hides it again if the hatch is open or out of reach
}

void TetoCanRemove::reflect(Fields<TetoCanRemove>& f) {
    f.field("Jogador", &TetoCanRemove::Jogador);
    f.field("interactObject", &TetoCanRemove::interactObject);
    f.field("ButtonForShow", &TetoCanRemove::ButtonForShow);
    f.field("Distancia", &TetoCanRemove::Distancia);
    f.field("TmpDistancia", &TetoCanRemove::TmpDistancia).runtime();
    f.field("pause", &TetoCanRemove::pause);
    f.field("Text", &TetoCanRemove::Text);
    f.field("BlockerObject", &TetoCanRemove::BlockerObject);
    f.field("item", &TetoCanRemove::item);
    f.field("HasAberto", &TetoCanRemove::HasAberto).runtime();
    f.field("SV", &TetoCanRemove::SV);
    f.field("Cooldown", &TetoCanRemove::Cooldown).runtime();
    f.op("TryOpenThat", &TetoCanRemove::TryOpenThat);
}

}  // namespace gloam
