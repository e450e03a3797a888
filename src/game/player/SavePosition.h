// Remembers where the player stood: the position is stored in every frame and restored when the
// level is entered again; a first visit (nothing stored, or exactly the origin) starts at the spawn
// point. A stored position that is no number counts as nothing stored; one outside the level's box
// (a player who fell out of the world, a damaged store) puts the player at the respawn point.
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
    // The level's box, corner to corner (scene data): wherever a player can be, with room to fall.
    // The default holds every level that sets none.
    Vector3 boundsMin{-1000.0f, -1000.0f, -1000.0f};
    Vector3 boundsMax{1000.0f, 1000.0f, 1000.0f};

    void awake() override;
    void start() override;
    void update() override;

    static constexpr Vector3 kSpawnPoint{-32.822f, 1.0f, -12.02f};
    static void reflect(Fields<SavePosition>& f);

  private:
    void setCapsule(bool on);
    bool inLevel(Vector3 p) const;
    Vector3 newSpawn;
};

}  // namespace gloam
