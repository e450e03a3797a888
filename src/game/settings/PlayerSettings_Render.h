// The render-distance slider: the player camera's far clipping distance, 150 until the player
// changes it, in whole units, stored every frame (a stored value the slider cannot show gives 150
// and stays in the store until the player moves the slider).
#pragma once

#include "game/persistence/Save.h"
#include "game/settings/StoredSlider.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_Render : public Script {
    GLOAM_COMPONENT(PlayerSettings_Render)
  public:
    static constexpr float kFirstRunDistance = 150;

    Ref<Camera> playerCam;
    Ref<Slider> slide;
    Ref<Text> textValue;
    Ref<Save> SV;

    void start() override;
    void update() override;
    static void reflect(Fields<PlayerSettings_Render>& f);

  private:
    StoredSlider stored_;
};

}  // namespace gloam
