// The field-of-view slider of the player camera, in whole degrees. While the zoom button is held
// (`Zooming`), moving the slider changes nothing. A stored value the slider cannot show is taken as
// nothing stored, and stays in the store until the player moves the slider.
#pragma once

#include "game/persistence/Save.h"
#include "game/settings/StoredSlider.h"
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
    // With nothing stored (or a value the slider cannot show), the slider keeps the value the scene
    // gives it (the middle of its range) in place of the 0 read, and that is applied and stored.
    bool firstRunAtSceneValue = false;

    void start() override;
    // Bound to the slider's change event.
    void change();
    static void reflect(Fields<PlayerSettings_FOV>& f);

  private:
    // The slider's value, snapped, on the camera and in the text.
    void apply();
    StoredSlider stored_;
    bool startingOver_ = false;  // the start applies the first-run value: nothing is stored
};

}  // namespace gloam
