// A counter text that shows the stored count of batteries as "N / 10" (a stored count above 10 is
// shown as it is for one frame, then as 10).
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class SaveBattery : public Script {
    GLOAM_COMPONENT(SaveBattery)
  public:
    Ref<Save> SV;
    int Batterys = 0;  // the count read at start-up, limited to 10
    Ref<Text> NumberBaterrys;

    void start() override;
    void update() override;

    static void reflect(Fields<SaveBattery>& f);
};

}  // namespace gloam
