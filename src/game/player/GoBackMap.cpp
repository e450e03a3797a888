/*
 * Sends the player back to kRespawnPoint when the tagged player enters the trigger or Player sits
 * at exactly (0, -1, 0). ResetPlayer disables plr before setting the position, and reloadPlayer
 * enables it again half a second later.
 */
#include "game/player/GoBackMap.h"

namespace gloam {

void GoBackMap::update() {
    Vector3 p = Player->position();
    if (p.x == 0.0f && p.y == -1.0f && p.z == 0.0f) ResetPlayer();
}

void GoBackMap::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) ResetPlayer();
}

void GoBackMap::ResetPlayer() {
    log().info("PLAYER: Resetando...");
    plr->setEnabled(false);
    startSequence(reloadPlayer(), "reloadPlayer");
    Player->setPosition(kRespawnPoint);
}

Sequence GoBackMap::reloadPlayer() {
    co_await waitSeconds(0.5f);
    if (auto* c = plr.get()) c->setEnabled(true);
}

void GoBackMap::reflect(Fields<GoBackMap>& f) {
    f.field("Player", &GoBackMap::Player);
    f.field("Person", &GoBackMap::Person);
    f.field("plr", &GoBackMap::plr);
    f.op("ResetPlayer", &GoBackMap::ResetPlayer);
}

}  // namespace gloam
