#include "game/player/SavePosition.h"

namespace gloam {

void SavePosition::setCapsule(bool on) {
    if (auto* cc = fp->gameObject().getComponent<CharacterController>()) cc->setEnabled(on);
}

void SavePosition::awake() {
    setCapsule(false);
    playerPosition = SV->LoadVector3("PlayerSettings_XYZ");
    Player->setPosition(playerPosition);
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
}

}  // namespace gloam
