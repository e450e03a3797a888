#include "game/camera/SlideZoom.h"

#include "game/camera/CamController.h"

namespace gloam {

// While the camera is down the view is left alone, so the resting value CamController sets on
// lowering stays and moving the slider has no effect.
void SlideZoom::update() {
    if (cameras->CamActive) cam->fieldOfView = zoomSlide->value();
}

void SlideZoom::reflect(Fields<SlideZoom>& f) {
    f.field("zoomSlide", &SlideZoom::zoomSlide);
    f.field("fov", &SlideZoom::fov).runtime();
    f.field("cameras", &SlideZoom::cameras);
    f.field("cam", &SlideZoom::cam);
    f.field("fix", &SlideZoom::fix).optional();
    f.field("SV", &SlideZoom::SV).optional();
}

}  // namespace gloam
