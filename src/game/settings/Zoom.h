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
    static void reflect(Fields<Zoom>& f);
};

}  // namespace gloam
