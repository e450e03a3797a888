// A counter text that shows the stored count of batteries as "N / 10" (a stored count above 10 is
// shown as it is for one frame, then as 10), and a new count as soon as a battery taken stores it.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class SaveBattery : public Script {
    GLOAM_COMPONENT(SaveBattery)
  public:
    Ref<Save> SV;
    int Batterys = 0;  // the count read at start-up and whenever the stored one changes, limited to 10
    Ref<Text> NumberBaterrys;

    void start() override;
    void update() override;

    static void reflect(Fields<SaveBattery>& f);

  private:
    int stored_ = 0;  // the stored count last read
};

}  // namespace gloam
