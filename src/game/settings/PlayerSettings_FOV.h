// The field-of-view slider of the player camera, in whole degrees. While the zoom button is held
// (`Zooming`), moving the slider changes nothing.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_FOV : public Script {
    GLOAM_COMPONENT(PlayerSettings_FOV)
  public:
    Ref<Camera> playerCam;
    Ref<Slider> slide;
    Ref<Text> textValue;
    Ref<Save> SV;
    bool Zooming = false;

    void start() override;
    // Bound to the slider's change event.
    void change();
    static void reflect(Fields<PlayerSettings_FOV>& f);
};

}  // namespace gloam
