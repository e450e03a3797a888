// The colour-correction option: switches the three colour-correction effects of the player camera
// (curves, lookup texture, ramp), a light object that goes with them, and its check mark.
#pragma once

#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_Color : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_Color)
  public:
    Ref<ColorCorrectionCurves> c1;
    Ref<ColorCorrectionLookup> c2;
    Ref<ColorCorrectionRamp> c3;
    Ref<GameObject> light;

    PlayerSettings_Color()
        : StoredToggle("PlayerSettings_Color", "PLAYER SETTINGS: COLOR CORRECTION ON",
                       "PLAYER SETTINGS: COLOR CORRECTION OFF") {}
    static void reflect(Fields<PlayerSettings_Color>& f);

  protected:
    void apply(bool on) override;
};

}  // namespace gloam
