/*
 * Chooses each frame between the light's intensity at creation and a flickering one, by where the
 * figure stands. awake() records the normal intensity, start() looks the figure up, and update()
 * writes the chosen value, so the light returns to normal on the first frame out of range.
 */
#include "game/scares/QT_LightBlinkTrigger.h"

namespace gloam {

void QT_LightBlinkTrigger::awake() {
    if (auto* light = getComponent<Light>())
        m_Intensity = light->intensity;
    else
        log().error("QT_LightBlinkTrigger: no Light to flicker on - " + gameObject().name());
}

void QT_LightBlinkTrigger::start() {
    m_HatMan = find(kHatManName);
}

void QT_LightBlinkTrigger::update() {
    float intensity = m_Intensity;
    GameObject* hatMan = m_HatMan.get();
    if (hatMan && hatMan->activeInHierarchy()) {
        Vector3 d = transform().position() - hatMan->transform().position();
        // d runs from the figure to the light. A light 2 above and 10 to the side gives 4 + 100 =
        // 104, under 400, so it flickers; at exactly 3 above it stays steady.
        if (d.y < kMaxHeight && d.y > 0 && d.sqrMagnitude() < kMaxDistance * kMaxDistance) {
            m_PauseTime -= time().deltaTime();
            if (m_PauseTime <= 0) {
                m_PauseTime = system().randomRange(MinTime, MaxTime);
                m_CurIntensity = system().randomRange(MinIntensity, MaxIntensity);
            }
            // Between draws the last drawn intensity is held.
            intensity = m_CurIntensity;
        }
    }
    if (auto* light = getComponent<Light>()) light->intensity = intensity;
}

void QT_LightBlinkTrigger::reflect(Fields<QT_LightBlinkTrigger>& f) {
    f.field("MinTime", &QT_LightBlinkTrigger::MinTime);
    f.field("MaxTime", &QT_LightBlinkTrigger::MaxTime);
    f.field("MinIntensity", &QT_LightBlinkTrigger::MinIntensity);
    f.field("MaxIntensity", &QT_LightBlinkTrigger::MaxIntensity);
    f.field("m_Intensity", &QT_LightBlinkTrigger::m_Intensity).runtime();
    f.field("m_CurIntensity", &QT_LightBlinkTrigger::m_CurIntensity).runtime();
    f.field("m_PauseTime", &QT_LightBlinkTrigger::m_PauseTime).runtime();
    f.field("m_HatMan", &QT_LightBlinkTrigger::m_HatMan).runtime();
}

}  // namespace gloam
