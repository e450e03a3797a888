// The sun shafts option: switches the sun shafts effect of the player camera and its check mark.
#pragma once

#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_SunShafts : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_SunShafts)
  public:
    Ref<SunShafts> c1;

    PlayerSettings_SunShafts()
        : StoredToggle("PlayerSettings_SunShafts", "PLAYER SETTINGS: SUN SHAFTS ON",
                       "PLAYER SETTINGS: SUN SHAFTS OFF") {}
    static void reflect(Fields<PlayerSettings_SunShafts>& f);

  protected:
    void apply(bool on) override;
};

}  // namespace gloam
