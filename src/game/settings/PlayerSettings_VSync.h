// The frame-rate cap option: 60 frames a second when on, uncapped (9999) when off. It sets only
// the engine's target frame rate, not the display's vertical sync.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_VSync : public Script {
    GLOAM_COMPONENT(PlayerSettings_VSync)
  public:
    static constexpr int kCapped = 60;
    static constexpr int kUncapped = 9999;

    Ref<GameObject> MarkObject;
    Ref<Save> SV;

    void start() override;
    void Set();
    static void reflect(Fields<PlayerSettings_VSync>& f);

  private:
    bool Active = false;
};

}  // namespace gloam
