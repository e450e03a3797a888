// The picture's brightness: a gamma over the whole view (1 shows it as drawn, above 1 lifts the
// dark), stored under "PlayerSettings_Brightness" and applied at once and at every start.
#pragma once

#include "game/settings/StoredLevel.h"

namespace gloam {

class PlayerSettings_Brightness : public StoredLevel {
    GLOAM_COMPONENT(PlayerSettings_Brightness)
  public:
    float firstRun = 1.0f;  // the brightness until the player chooses one

    static void reflect(Fields<PlayerSettings_Brightness>& f);

  protected:
    std::string key() const override { return "PlayerSettings_Brightness"; }
    float firstRunLevel() const override { return firstRun; }
    float lowest() const override { return 0.5f; }
    float highest() const override { return 2.5f; }
    void apply(float level) override;
};

}  // namespace gloam
