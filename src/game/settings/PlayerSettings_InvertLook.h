// Inverted vertical look: a drag upwards (or the right stick pushed up) looks down. Stored under
// "PlayerSettings_InvertY", off until the player turns it on.
#pragma once

#include "game/player/FirstPersonController.h"
#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_InvertLook : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_InvertLook)
  public:
    Ref<FirstPersonController> fps;

    PlayerSettings_InvertLook()
        : StoredToggle("PlayerSettings_InvertY", "PLAYER SETTINGS: INVERT LOOK ON",
                       "PLAYER SETTINGS: INVERT LOOK OFF") {}
    static void reflect(Fields<PlayerSettings_InvertLook>& f);

  protected:
    void apply(bool on) override;
};

}  // namespace gloam
