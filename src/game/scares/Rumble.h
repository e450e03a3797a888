// A short rumble of the phone or the controller: a jump scare's image, a door that slams. It shakes
// as its object shows (and when Shake is called), only while the "Vibration" option is on.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Rumble : public Script {
    GLOAM_COMPONENT(Rumble)
  public:
    float strength = 0.8f;  // 0 .. 1
    int milliseconds = 250;
    bool onShow = true;  // shake as the object shows

    void onEnable() override;
    void Shake();
    static void reflect(Fields<Rumble>& f);
};

}  // namespace gloam
