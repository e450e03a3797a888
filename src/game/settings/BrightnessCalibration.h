// The brightness screen of the first start: shown over the main menu until the player confirms a
// brightness (a dim mark that should be barely visible, the brightness slider, a button), then never
// again; "PlayerSettings_BrightnessCalibrated" (1) remembers it. The back key confirms as well.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class BrightnessCalibration : public Script {
    GLOAM_COMPONENT(BrightnessCalibration)
  public:
    Ref<Save> SV;
    Ref<GameObject> Panel;  // the screen, over everything else

    void start() override;
    // Bound to the screen's button.
    void Done();
    static void reflect(Fields<BrightnessCalibration>& f);
};

}  // namespace gloam
