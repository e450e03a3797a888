// The water option: the water surface at its high quality when on, low when off. It writes no log
// line. The options panel stands in every level, also in those without water: there the surface
// is left unset and the option only keeps the player's choice for the levels that have one.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_Water : public Script {
    GLOAM_COMPONENT(PlayerSettings_Water)
  public:
    Ref<Water> waterQuality;
    Ref<Save> SV;
    Ref<GameObject> markOb;

    void start() override;
    void Set();
    static void reflect(Fields<PlayerSettings_Water>& f);

  private:
    void setWater(int quality);
    bool waterLevel = false;
};

}  // namespace gloam
