// The "Vibration" option: whether a scare or a slammed door rumbles the phone or the controller (on until the
// player turns it off). The rumbles ask hapticsOn (SharedSettings.h).
#pragma once

#include "game/settings/SharedSettings.h"
#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_Haptics : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_Haptics)
  public:
    PlayerSettings_Haptics()
        : StoredToggle(kHapticsKey, "PLAYER SETTINGS: VIBRATION ON", "PLAYER SETTINGS: VIBRATION OFF", true) {
    }
    static void reflect(Fields<PlayerSettings_Haptics>& f);

  protected:
    void apply(bool) override {}
};

}  // namespace gloam
