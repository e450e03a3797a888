// The colour-correction option: switches the three colour-correction effects of the player camera
// (curves, lookup texture, ramp), a light object that goes with them, and its check mark.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_Color : public Script {
    GLOAM_COMPONENT(PlayerSettings_Color)
  public:
    Ref<ColorCorrectionCurves> c1;
    Ref<ColorCorrectionLookup> c2;
    Ref<ColorCorrectionRamp> c3;
    Ref<GameObject> MarkObject;
    Ref<Save> SV;
    Ref<GameObject> light;

    void start() override;
    void Set();
    static void reflect(Fields<PlayerSettings_Color>& f);

  private:
    bool Active = false;
};

}  // namespace gloam
