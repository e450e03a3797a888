/*
 * Activates the battery counter's object once, in start().
 */
#include "game/camera/StartBatteryCounter.h"

namespace gloam {

void StartBatteryCounter::start() {
    battery->setActive(true);
}

void StartBatteryCounter::reflect(Fields<StartBatteryCounter>& f) {
    f.field("battery", &StartBatteryCounter::battery);
}

}  // namespace gloam
