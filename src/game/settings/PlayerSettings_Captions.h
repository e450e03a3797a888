// Whether captions show on the HUD (on until the player turns them off); each caption reads it as it shows.
#pragma once

#include "game/settings/SharedSettings.h"
#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_Captions : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_Captions)
  public:
    PlayerSettings_Captions()
        : StoredToggle(kCaptionsKey, "PLAYER SETTINGS: CAPTIONS ON", "PLAYER SETTINGS: CAPTIONS OFF", true) {}
    static void reflect(Fields<PlayerSettings_Captions>& f);

  protected:
    void apply(bool) override {}
};

}  // namespace gloam
