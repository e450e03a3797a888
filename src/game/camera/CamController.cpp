/*
 * Raises and lowers the handheld camera. UseCam() decides by CamActive, which loadHUD() sets only
 * after its wait, so during that second a press still counts as raising. SlideZoom reads CamActive
 * and CamHideObject reads UsingNight, so both flags must change together with the objects they
 * describe.
 */
#include "game/camera/CamController.h"

namespace gloam {

namespace {
constexpr float kRestingFieldOfView = 68.0f;
}

void CamController::UseCam() {
    if (CamObjects.empty()) return;
    if (!CamActive) {
        cam->setActive(true);
        Crosshair->setActive(false);
        // A second press within the second begins another; the first to end brings the camera up.
        startSequence(loadHUD(), "loadHUD");
        return;
    }
    // With presses at 0 s and 0.4 s the camera is up at 1 s; a press at 1.2 s lowers it, and
    // without this the second sequence would raise the HUD again at 1.4 s.
    stopSequences("loadHUD");
    for (auto& o : CamObjects)
        o->setActive(false);
    CamActive = false;
    cam->setActive(false);
    Light->setActive(false);
    LightButton->setActive(false);
    UsingNight = false;
    fisheye->setEnabled(false);
    // SlideZoom stops copying the slider once CamActive is false, so the view is reset here
    // directly.
    camera->fieldOfView = kRestingFieldOfView;
    slide->zoomSlide->setValue(kRestingFieldOfView);
    Crosshair->setActive(true);
}

Sequence CamController::loadHUD() {
    co_await waitSeconds(1.0f);
    for (auto& o : CamObjects)
        o->setActive(true);
    LightButton->setActive(true);
    Light->setActive(false);
    UsingNight = false;
    CamActive = true;
    fisheye->setEnabled(true);
    slide->zoomSlide->setValue(kRestingFieldOfView);
}

void CamController::UseLight() {
    UsingNight = !UsingNight;
    Light->setActive(UsingNight);
}

void CamController::reflect(Fields<CamController>& f) {
    f.field("cam", &CamController::cam);
    f.field("CamActive", &CamController::CamActive).runtime();
    f.field("fisheye", &CamController::fisheye);
    f.field("camera", &CamController::camera);
    f.field("CamObjects", &CamController::CamObjects);
    f.field("slide", &CamController::slide);
    f.field("HudNight", &CamController::HudNight).optional();
    f.field("Crosshair", &CamController::Crosshair);
    f.field("UsingNight", &CamController::UsingNight).runtime();
    f.field("Light", &CamController::Light);
    f.field("LightButton", &CamController::LightButton);
    f.op("UseCam", &CamController::UseCam);
    f.op("UseLight", &CamController::UseLight);
}

}  // namespace gloam
