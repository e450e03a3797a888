// Remembers where the player stood: the position is stored in every frame and restored when the
// level is entered again; a first visit (nothing stored, or exactly the origin) starts at the spawn
// point.
#pragma once

#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "game/player/FirstPersonController.h"
#include "platform/gloam.h"

namespace gloam {

class SavePosition : public Script {
    GLOAM_COMPONENT(SavePosition)
  public:
    Vector3 playerPosition;
    Quaternion camRotation;
    Quaternion playerRotation;
    Ref<Camera> cam;
    Ref<Transform> Player;
    Ref<Save> SV;
    Ref<FirstPersonController> fp;
    Ref<PauseMenuController> pause;

    void awake() override;
    void start() override;
    void update() override;

    static constexpr Vector3 kSpawnPoint{-32.822f, 1.0f, -12.02f};
    static void reflect(Fields<SavePosition>& f);

  private:
    void setCapsule(bool on);
    Vector3 newSpawn;
};

}  // namespace gloam
