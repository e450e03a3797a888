// The sun shafts option: switches the sun shafts effect of the player camera and its check mark.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_SunShafts : public Script {
    GLOAM_COMPONENT(PlayerSettings_SunShafts)
  public:
    Ref<SunShafts> c1;
    Ref<GameObject> MarkObject;
    Ref<Save> SV;

    void start() override;
    void Set();
    static void reflect(Fields<PlayerSettings_SunShafts>& f);

  private:
    bool Active = false;
};

}  // namespace gloam
