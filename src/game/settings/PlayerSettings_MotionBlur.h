// The camera motion blur option: switches the camera motion blur effect of the player camera and its check
// mark. Stored under "PlayerSettings_Blur".
#pragma once

#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_MotionBlur : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_MotionBlur)
  public:
    Ref<CameraMotionBlur> c1;

    PlayerSettings_MotionBlur()
        : StoredToggle("PlayerSettings_Blur", "PLAYER SETTINGS: BLUR ON", "PLAYER SETTINGS: BLUR OFF") {}
    static void reflect(Fields<PlayerSettings_MotionBlur>& f);

  protected:
    void apply(bool on) override;
};

}  // namespace gloam
