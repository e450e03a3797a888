// The zoom slider: while the handheld camera is up, the view's field of view follows its value.
#pragma once

#include "game/persistence/Save.h"
#include "game/player/FixedButton.h"
#include "platform/gloam.h"

namespace gloam {

class CamController;

class SlideZoom : public Script {
    GLOAM_COMPONENT(SlideZoom)
  public:
    Ref<Slider> zoomSlide;
    Ref<CamController> cameras;
    Ref<Camera> cam;
    Ref<FixedButton> fix;  // read by no step
    Ref<Save> SV;          // read by no step

    void update() override;

    static void reflect(Fields<SlideZoom>& f);

  private:
    float fov = 0;  // read by no step
};

}  // namespace gloam
