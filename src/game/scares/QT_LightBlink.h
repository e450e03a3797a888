// A light that flickers for ever: after a random interval of game time it takes a random
// intensity, and the next interval replaces whatever was left of the last (no carry-over). With the
// defaults the interval is shorter than a frame, so the light changes every frame. The timer counts
// scaled time, so a paused game holds the light still.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class QT_LightBlink : public Script {
    GLOAM_COMPONENT(QT_LightBlink)
  public:
    float MinTime = 0.0f;
    float MaxTime = 0.005f;
    float MinIntensity = 0.0f;
    float MaxIntensity = 4.0f;
    bool BlinkOn = true;

    void awake() override;
    void update() override;

    static void reflect(Fields<QT_LightBlink>& f);

  private:
    float pauseTime = 0;  // time left until the next change
};

}  // namespace gloam
