// The global fog option: switches the global fog effect of the player camera and its check mark.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_GlobalFog : public Script {
    GLOAM_COMPONENT(PlayerSettings_GlobalFog)
  public:
    Ref<GlobalFog> c1;
    Ref<GameObject> MarkObject;
    Ref<Save> SV;

    void start() override;
    void Set();
    static void reflect(Fields<PlayerSettings_GlobalFog>& f);

  private:
    bool Active = false;
};

}  // namespace gloam
