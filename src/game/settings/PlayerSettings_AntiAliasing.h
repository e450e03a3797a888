// The anti-aliasing option: switches the anti-aliasing effect of the player camera and its check mark.
#pragma once

#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_AntiAliasing : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_AntiAliasing)
  public:
    Ref<Antialiasing> c1;

    PlayerSettings_AntiAliasing()
        : StoredToggle("PlayerSettings_AntiAliasing", "PLAYER SETTINGS: ANTI-ALIASING ON",
                       "PLAYER SETTINGS: ANTI-ALIASING OFF") {}
    static void reflect(Fields<PlayerSettings_AntiAliasing>& f);

  protected:
    void apply(bool on) override;
};

}  // namespace gloam
