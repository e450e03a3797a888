// The opening of a level: the HUD stays hidden behind the vignette for 1.1 s of game time, then the
// HUD comes back and the vignette goes off.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class UnableVignette : public Script {
    GLOAM_COMPONENT(UnableVignette)
  public:
    Ref<VignetteAndChromaticAberration> vig;
    Ref<GameObject> canvas;  // the HUD

    static constexpr float kHoldTime = 1.1f;

    void start() override;

    static void reflect(Fields<UnableVignette>& f);

  private:
    Sequence removeVig();
};

}  // namespace gloam
