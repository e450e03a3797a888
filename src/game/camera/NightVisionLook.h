// The look of the handheld camera's night light: sits on the light's object and switches the
// player camera's night-vision image effect on while that object is active, off when it is not.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class NightVisionLook : public Script {
    GLOAM_COMPONENT(NightVisionLook)
  public:
    Ref<NightVision> effect;

    void onEnable() override { follow(true); }
    void onDisable() override { follow(false); }

    static void reflect(Fields<NightVisionLook>& f);

  private:
    void follow(bool on);
};

}  // namespace gloam
