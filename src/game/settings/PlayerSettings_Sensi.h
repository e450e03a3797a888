// The two look-sensitivity sliders: the factors by which the first-person controller turns the
// view per unit of horizontal and vertical look input. They keep their fractions and are stored
// every frame; a stored value a slider cannot show gives that slider's first-run value and stays in
// the store until the player moves the slider.
#pragma once

#include "game/persistence/Save.h"
#include "game/player/FirstPersonController.h"
#include "game/settings/StoredSlider.h"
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
    // With nothing stored (or a value the sliders cannot show), the sliders keep the values the scene
    // gives them (the middle of their ranges) in place of the 0 read.
    bool firstRunAtSceneValue = false;

    void start() override;
    void update() override;
    static void reflect(Fields<PlayerSettings_Sensi>& f);

  private:
    // Puts the stored value on the slider (nothing stored reads 0, which the slider brings into
    // its range; a value it cannot show is taken as nothing stored and held back from the store).
    void load(Save& sv, const char* key, Slider& slider, StoredSlider& stored);
    StoredSlider storedX_, storedY_;
};

}  // namespace gloam
