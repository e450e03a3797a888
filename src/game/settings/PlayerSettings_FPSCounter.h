// The frame-rate counter option: shows or hides the object that displays the frame rate.
#pragma once

#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_FPSCounter : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_FPSCounter)
  public:
    Ref<GameObject> FPS;

    PlayerSettings_FPSCounter()
        : StoredToggle("PlayerSettings_FPSCounter", "PLAYER SETTINGS: FPS COUNTER ON",
                       "PLAYER SETTINGS: FPS COUNTER OFF") {}
    static void reflect(Fields<PlayerSettings_FPSCounter>& f);

  protected:
    void apply(bool on) override;
};

}  // namespace gloam
