// An object of the level that is there only under the camera's night light.
#pragma once

#include "game/camera/CamController.h"
#include "platform/gloam.h"

namespace gloam {

class CamHideObject : public Script {
    GLOAM_COMPONENT(CamHideObject)
  public:
    Ref<CamController> cam;
    Ref<GameObject> c1;

    void update() override;

    static void reflect(Fields<CamHideObject>& f);
};

}  // namespace gloam
