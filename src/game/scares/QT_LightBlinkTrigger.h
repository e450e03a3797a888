// A light that flickers only while the hat-man figure stands near below it: less than 3 units
// under the light and within 20 units of it. Otherwise the light keeps the intensity it had at
// creation. The figure is found once, at start-up, by its fixed name among the active objects; a
// level without it keeps the light steady. The flicker timer runs only while the figure is in range,
// in scaled time, and keeps its remainder otherwise.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class QT_LightBlinkTrigger : public Script {
    GLOAM_COMPONENT(QT_LightBlinkTrigger)
  public:
    float MinTime = 0.0f;
    float MaxTime = 0.005f;
    float MinIntensity = 0.0f;
    float MaxIntensity = 4.0f;

    // The name the hat-man figure's object carries in every level.
    static constexpr const char* kHatManName = "_HatMan";
    static constexpr float kMaxHeight = 3.0f;  // the light stands less than this above the figure
    static constexpr float kMaxDistance = 20.0f;

    void awake() override;
    void start() override;
    void update() override;

    static void reflect(Fields<QT_LightBlinkTrigger>& f);

  private:
    float m_Intensity = 0;  // the light's normal intensity
    float m_CurIntensity = 0;
    float m_PauseTime = 0;
    Ref<GameObject> m_HatMan;
};

}  // namespace gloam
