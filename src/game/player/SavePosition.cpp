/*
 * Puts the player back at the stored position on level entry and then stores the current position
 * each frame. awake() loads, checks and applies the position with the capsule off, start()
 * switches the capsule on again, and update() writes back under the same key.
 */
#include "game/player/SavePosition.h"

#include <cmath>

#include "game/player/GoBackMap.h"

namespace gloam {

void SavePosition::setCapsule(bool on) {
    if (auto* cc = fp->gameObject().getComponent<CharacterController>()) cc->setEnabled(on);
}

// The faces of the box count as inside.
bool SavePosition::inLevel(Vector3 p) const {
    return p.x >= boundsMin.x && p.x <= boundsMax.x && p.y >= boundsMin.y && p.y <= boundsMax.y &&
           p.z >= boundsMin.z && p.z <= boundsMax.z;
}

void SavePosition::awake() {
    setCapsule(false);
    playerPosition = SV->LoadVector3("PlayerSettings_XYZ");
    // Left that way, such a position would be stored again in every frame and the level lost.
    if (!std::isfinite(playerPosition.x) || !std::isfinite(playerPosition.y) ||
        !std::isfinite(playerPosition.z))
        playerPosition = {};
    else if (!inLevel(playerPosition))
        playerPosition = GoBackMap::kRespawnPoint;
    Player->setPosition(playerPosition);
    // The origin stands for nothing stored. A position that is not finite was turned into it above
    // and so ends at the spawn point, while a finite one outside the box, such as y = -1500 with
    // the default bounds, ends at the respawn point.
    Vector3 p = Player->position();
    if (p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) Player->setPosition(kSpawnPoint);
}

void SavePosition::start() {
    setCapsule(true);
    time().setTimeScale(1.0f);
    system().clearCache();
}

void SavePosition::update() {
    playerPosition = Player->position();
    SV->SaveVector3("PlayerSettings_XYZ", Player->position());
}

void SavePosition::reflect(Fields<SavePosition>& f) {
    f.field("playerPosition", &SavePosition::playerPosition).runtime();
    f.field("camRotation", &SavePosition::camRotation);
    f.field("playerRotation", &SavePosition::playerRotation);
    f.field("cam", &SavePosition::cam);
    f.field("Player", &SavePosition::Player);
    f.field("SV", &SavePosition::SV);
    f.field("fp", &SavePosition::fp);
    f.field("pause", &SavePosition::pause);
    f.field("boundsMin", &SavePosition::boundsMin);
    f.field("boundsMax", &SavePosition::boundsMax);
}

}  // namespace gloam
