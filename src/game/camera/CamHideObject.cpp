/*
 * Matches one object's active state to the camera's night-light flag every frame.
 */
#include "game/camera/CamHideObject.h"

namespace gloam {

void CamHideObject::update() {
    c1->setActive(cam->UsingNight);
}

void CamHideObject::reflect(Fields<CamHideObject>& f) {
    f.field("cam", &CamHideObject::cam);
    f.field("c1", &CamHideObject::c1);
}

}  // namespace gloam
