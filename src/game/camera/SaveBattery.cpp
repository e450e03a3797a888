#include "game/camera/SaveBattery.h"

#include "game/camera/Battery.h"

namespace gloam {

void SaveBattery::start() {
    Batterys = SV->LoadInt("PlayerSettings_Batterys");
}

void SaveBattery::update() {
    NumberBaterrys->text = batteryCounterText(Batterys);
    if (Batterys > 10) Batterys = 10;
}

void SaveBattery::reflect(Fields<SaveBattery>& f) {
    f.field("SV", &SaveBattery::SV);
    f.field("Batterys", &SaveBattery::Batterys).runtime();
    f.field("NumberBaterrys", &SaveBattery::NumberBaterrys);
}

}  // namespace gloam
