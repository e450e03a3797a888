// Raising and lowering the handheld camera, and its night light.
//
// Raising shows the camera in hand and hides the crosshair at once; 1 s of game time later
// (loadHUD) the camera's HUD, the light button and the fisheye come on, the light off, the zoom at
// 68. Lowering cancels every raise still waiting and puts everything back, the field of view and
// the zoom at 68. The camera button does nothing while CamObjects is empty.
#pragma once

#include <vector>

#include "game/camera/SlideZoom.h"
#include "platform/gloam.h"

namespace gloam {

class CamController : public Script {
    GLOAM_COMPONENT(CamController)
  public:
    Ref<GameObject> cam;
    bool CamActive = false;  // the camera is up
    Ref<Fisheye> fisheye;
    Ref<Camera> camera;
    std::vector<Ref<GameObject>> CamObjects;
    Ref<SlideZoom> slide;
    Ref<GameObject> HudNight;  // read by no step
    Ref<GameObject> Crosshair;
    bool UsingNight = false;  // the night light is on
    Ref<GameObject> Light;
    Ref<GameObject> LightButton;

    void UseCam();
    void UseLight();

    static void reflect(Fields<CamController>& f);

  private:
    Sequence loadHUD();
};

}  // namespace gloam
