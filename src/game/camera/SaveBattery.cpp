#include "game/camera/SaveBattery.h"

#include "game/camera/Battery.h"

namespace gloam {

void SaveBattery::start() {
    Batterys = SV->LoadInt("PlayerSettings_Batterys");
    stored_ = Batterys;
}

void SaveBattery::update() {
    // A battery taken since stores a new count: the counter follows it, as the camera's does.
    int stored = SV->LoadInt("PlayerSettings_Batterys");
    if (stored != stored_) Batterys = stored_ = stored;
    NumberBaterrys->text = batteryCounterText(Batterys);
    if (Batterys > 10) Batterys = 10;
}

void SaveBattery::reflect(Fields<SaveBattery>& f) {
    f.field("SV", &SaveBattery::SV);
    f.field("Batterys", &SaveBattery::Batterys).runtime();
    f.field("NumberBaterrys", &SaveBattery::NumberBaterrys);
}

}  // namespace gloam
