// Captions drawn larger; each caption reads it as it shows.
#pragma once

#include "game/settings/SharedSettings.h"
#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_CaptionsLarge : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_CaptionsLarge)
  public:
    PlayerSettings_CaptionsLarge()
        : StoredToggle(kCaptionsLargeKey, "PLAYER SETTINGS: LARGE CAPTIONS ON",
                       "PLAYER SETTINGS: LARGE CAPTIONS OFF") {}
    static void reflect(Fields<PlayerSettings_CaptionsLarge>& f);

  protected:
    void apply(bool) override {}
};

}  // namespace gloam
