// The anti-aliasing option: switches the anti-aliasing effect of the player camera and its check mark.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_AntiAliasing : public Script {
    GLOAM_COMPONENT(PlayerSettings_AntiAliasing)
  public:
    Ref<Antialiasing> c1;
    Ref<GameObject> MarkObject;
    Ref<Save> SV;

    void start() override;
    void Set();
    static void reflect(Fields<PlayerSettings_AntiAliasing>& f);

  private:
    bool Active = false;
};

}  // namespace gloam
