// The camera motion blur option: switches the camera motion blur effect of the player camera and its check
// mark. Stored under "PlayerSettings_Blur".
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_MotionBlur : public Script {
    GLOAM_COMPONENT(PlayerSettings_MotionBlur)
  public:
    Ref<CameraMotionBlur> c1;
    Ref<GameObject> MarkObject;
    Ref<Save> SV;

    void start() override;
    void Set();
    static void reflect(Fields<PlayerSettings_MotionBlur>& f);

  private:
    bool Active = false;
};

}  // namespace gloam
