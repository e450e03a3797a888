// Captions drawn on a dark plate; each caption reads it as it shows.
#pragma once

#include "game/settings/SharedSettings.h"
#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_CaptionsPlate : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_CaptionsPlate)
  public:
    PlayerSettings_CaptionsPlate()
        : StoredToggle(kCaptionsPlateKey, "PLAYER SETTINGS: CAPTION PLATE ON",
                       "PLAYER SETTINGS: CAPTION PLATE OFF") {}
    static void reflect(Fields<PlayerSettings_CaptionsPlate>& f);

  protected:
    void apply(bool) override {}
};

}  // namespace gloam
