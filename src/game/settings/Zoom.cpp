#include "game/settings/Zoom.h"

namespace gloam {

void Zoom::onPointerDown(const PointerEvent&) {
    Pressed = true;
}

void Zoom::onPointerUp(const PointerEvent&) {
    Pressed = false;
}

void Zoom::Release() {
    Pressed = false;
    if (PlayerSettings_FOV* f = fov.get()) f->Zooming = false;
}

void Zoom::update() {
    // Each frame covers the share Speed x dt of what is left: the approach slows near its target.
    float t = mathf::clamp01(Speed * time().deltaTime());
    if (Pressed) {
        fov->Zooming = true;
        PlayerCamera->fieldOfView = mathf::lerp(PlayerCamera->fieldOfView, TargetFOV, t);
    } else {
        PlayerCamera->fieldOfView = mathf::lerp(PlayerCamera->fieldOfView, fov->playerCam->fieldOfView, t);
        fov->Zooming = false;
    }
}

void Zoom::reflect(Fields<Zoom>& f) {
    f.field("Pressed", &Zoom::Pressed).runtime();
    f.field("TargetFOV", &Zoom::TargetFOV);
    f.field("NormalFOV", &Zoom::NormalFOV);
    f.field("Speed", &Zoom::Speed);
    f.field("fov", &Zoom::fov);
    f.field("PlayerCamera", &Zoom::PlayerCamera);
}

}  // namespace gloam
