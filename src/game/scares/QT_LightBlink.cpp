/*
 * Counts a timer down each frame and, when it runs out, draws a new interval and a new intensity
 * for the Light on the same object.
 */
#include "game/scares/QT_LightBlink.h"

namespace gloam {

void QT_LightBlink::awake() {
    if (!getComponent<Light>()) log().error("QT_LightBlink: no Light to flicker on - " + gameObject().name());
}

void QT_LightBlink::update() {
    // Switched off, the light keeps its last intensity and the timer its remainder.
    if (!BlinkOn) return;
    pauseTime -= time().deltaTime();
    if (pauseTime > 0) return;
    pauseTime = system().randomRange(MinTime, MaxTime);
    float intensity = system().randomRange(MinIntensity, MaxIntensity);
    if (auto* light = getComponent<Light>()) light->intensity = intensity;
}

void QT_LightBlink::reflect(Fields<QT_LightBlink>& f) {
    f.field("MinTime", &QT_LightBlink::MinTime);
    f.field("MaxTime", &QT_LightBlink::MaxTime);
    f.field("MinIntensity", &QT_LightBlink::MinIntensity);
    f.field("MaxIntensity", &QT_LightBlink::MaxIntensity);
    f.field("BlinkOn", &QT_LightBlink::BlinkOn);
    f.field("pauseTime", &QT_LightBlink::pauseTime).runtime();
}

}  // namespace gloam
