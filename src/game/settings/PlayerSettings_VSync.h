// The frame-rate cap option: 60 frames a second when on, uncapped (9999) when off. It sets only
// the engine's target frame rate, not the display's vertical sync.
#pragma once

#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_VSync : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_VSync)
  public:
    static constexpr int kCapped = 60;
    static constexpr int kUncapped = 9999;

    PlayerSettings_VSync()
        : StoredToggle("PlayerSettings_VSync", "PLAYER SETTINGS: VSYNC ON", "PLAYER SETTINGS: VSYNC OFF") {}
    static void reflect(Fields<PlayerSettings_VSync>& f);

  protected:
    void apply(bool on) override;
};

}  // namespace gloam
