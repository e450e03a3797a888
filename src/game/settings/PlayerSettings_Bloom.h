// The bloom option: switches both bloom effects of the player camera (plain and with lens flares)
// and its check mark.
#pragma once

#include "game/settings/StoredToggle.h"

namespace gloam {

class PlayerSettings_Bloom : public StoredToggle {
    GLOAM_COMPONENT(PlayerSettings_Bloom)
  public:
    Ref<Bloom> c1;
    Ref<BloomAndFlares> c2;

    PlayerSettings_Bloom()
        : StoredToggle("PlayerSettings_Bloom", "PLAYER SETTINGS: BLOOM ON", "PLAYER SETTINGS: BLOOM OFF") {}
    static void reflect(Fields<PlayerSettings_Bloom>& f);

  protected:
    void apply(bool on) override;
};

}  // namespace gloam
