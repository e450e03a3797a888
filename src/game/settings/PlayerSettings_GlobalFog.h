// The global fog option: switches the global fog effect of the player camera and its check mark.
#pragma once

#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_GlobalFog : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_GlobalFog)
  public:
    Ref<GlobalFog> c1;

    PlayerSettings_GlobalFog()
        : StoredToggle("PlayerSettings_GlobalFog", "PLAYER SETTINGS: GLOBAL-FOG ON",
                       "PLAYER SETTINGS: GLOBAL-FOG OFF") {}
    static void reflect(Fields<PlayerSettings_GlobalFog>& f);

  protected:
    void apply(bool on) override;
};

}  // namespace gloam
