// One of the player's volumes: `group` "master" (over every sound), "effects" or "ambience", 0 to 1,
// full until the player chooses; stored under "PlayerSettings_MasterVolume",
// "PlayerSettings_EffectsVolume" or "PlayerSettings_AmbienceVolume", applied at once and at every
// start. An unknown group is logged and does nothing.
#pragma once

#include "game/settings/StoredLevel.h"

namespace gloam {

class PlayerSettings_Volume : public StoredLevel {
    GLOAM_COMPONENT(PlayerSettings_Volume)
  public:
    std::string group = "master";

    void start() override;
    static void reflect(Fields<PlayerSettings_Volume>& f);

  protected:
    std::string key() const override;
    float firstRunLevel() const override { return 1.0f; }
    float lowest() const override { return 0.0f; }
    float highest() const override { return 1.0f; }
    void apply(float level) override;

  private:
    // The group by name; false for a name that is none.
    bool groupOf(AudioGroup& out) const;
};

}  // namespace gloam
