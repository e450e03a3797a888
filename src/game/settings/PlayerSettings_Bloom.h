// The bloom option: switches both bloom effects of the player camera (plain and with lens flares)
// and its check mark.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_Bloom : public Script {
    GLOAM_COMPONENT(PlayerSettings_Bloom)
  public:
    Ref<Bloom> c1;
    Ref<BloomAndFlares> c2;
    Ref<GameObject> MarkObject;
    Ref<Save> SV;

    void start() override;
    void Set();
    static void reflect(Fields<PlayerSettings_Bloom>& f);

  private:
    bool Active = false;
};

}  // namespace gloam
