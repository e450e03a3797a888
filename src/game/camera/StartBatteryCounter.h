// Shows the battery counter when the level starts.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class StartBatteryCounter : public Script {
    GLOAM_COMPONENT(StartBatteryCounter)
  public:
    Ref<GameObject> battery;

    void start() override;

    static void reflect(Fields<StartBatteryCounter>& f);
};

}  // namespace gloam
