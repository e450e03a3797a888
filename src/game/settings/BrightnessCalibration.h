// The brightness screen of the first start: shown over the main menu until the player confirms a
// brightness (a dim mark that should be barely visible, the brightness slider, a button), then never
// again; "PlayerSettings_BrightnessCalibrated" (1) remembers it. The back key confirms as well.
#pragma once

#include <vector>
#include "game/persistence/Save.h"

#include "platform/gloam.h"

namespace gloam {

class BrightnessCalibration : public Script {
    GLOAM_COMPONENT(BrightnessCalibration)
  public:
    Ref<Save> SV;
    Ref<GameObject> Panel;  // the screen, over everything else
    // The marks drawn as the view would show their shades at the brightness chosen (the screen
    // itself is drawn over the view, which alone gets the brightness).
    std::vector<Ref<Image>> Marks;

    void start() override;
    void update() override;
    // Bound to the screen's button.
    void Done();
    static void reflect(Fields<BrightnessCalibration>& f);

  private:
    std::vector<Color> shades_;  // the marks' own colours
};

}  // namespace gloam
