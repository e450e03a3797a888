// A respawn volume: the player entering it (or standing exactly at (0, -1, 0)) is put back at the
// respawn point, with the capsule off for half a second of game time.
#pragma once

#include "game/player/FirstPersonController.h"
#include "platform/gloam.h"

namespace gloam {

class GoBackMap : public Script {
    GLOAM_COMPONENT(GoBackMap)
  public:
    Ref<Transform> Player;
    Ref<FirstPersonController> Person;
    Ref<CharacterController> plr;

    void update() override;
    void onTriggerEnter(Collider& other) override;
    void ResetPlayer();

    static constexpr Vector3 kRespawnPoint{-20.0f, 1.0f, 0.0f};
    static void reflect(Fields<GoBackMap>& f);

  private:
    Sequence reloadPlayer();
};

}  // namespace gloam
