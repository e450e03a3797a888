// The paper shown once, at the moment the handheld camera is taken, with its close button.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class HaveCam;

class Paper_Exit : public Script {
    GLOAM_COMPONENT(Paper_Exit)
  public:
    Ref<GameObject> paper;
    Ref<GameObject> paperHUD;
    Ref<HaveCam> cam;  // read by no step

    void ShowPaper();
    void ExitPaper();

    static void reflect(Fields<Paper_Exit>& f);
};

}  // namespace gloam
