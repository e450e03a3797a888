// The two look-sensitivity sliders: the factors by which the first-person controller turns the
// view per unit of horizontal and vertical look input. They keep their fractions and are stored
// every frame.
#pragma once

#include "game/persistence/Save.h"
#include "game/player/FirstPersonController.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_Sensi : public Script {
    GLOAM_COMPONENT(PlayerSettings_Sensi)
  public:
    Ref<FirstPersonController> fps;
    Ref<Save> SV;
    Ref<Slider> SensiX;
    Ref<Slider> SensiY;
    Ref<Text> SensiXTxt;
    Ref<Text> SensiYTxt;

    void start() override;
    void update() override;
    static void reflect(Fields<PlayerSettings_Sensi>& f);
};

}  // namespace gloam
