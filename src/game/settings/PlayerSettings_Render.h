// The render-distance slider: the player camera's far clipping distance, 150 until the player
// changes it, in whole units, stored every frame.
#pragma once

#include "game/persistence/Save.h"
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
};

}  // namespace gloam
