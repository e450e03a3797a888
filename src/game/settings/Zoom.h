// A button that, while held, narrows a camera's field of view toward `TargetFOV` and, once
// released, eases it back toward the field of view of the setting's camera. While it is held the
// field-of-view slider is ignored.
#pragma once

#include "game/settings/PlayerSettings_FOV.h"
#include "platform/gloam.h"

namespace gloam {

class Zoom : public Script, public PointerHandler {
    GLOAM_COMPONENT(Zoom)
  public:
    bool Pressed = false;
    float TargetFOV = 25;
    float NormalFOV = 60;  // configured, read by no step
    float Speed = 1;
    Ref<PlayerSettings_FOV> fov;
    Ref<Camera> PlayerCamera;

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void update() override;
    // Lets go of the button as its release does, and gives the field-of-view slider back at once
    // (the zoom's own step, which would do it, stands still while the button is hidden).
    void Release();
    static void reflect(Fields<Zoom>& f);
};

}  // namespace gloam
