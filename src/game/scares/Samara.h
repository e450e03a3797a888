// The apparition: a figure standing in the level that shows only while the device's clock reads
// TimeForShow (the short time texts compared as they are), only under the handheld camera's night
// light, and only to a player farther away than DistanciaMaxima. Showing and hiding switch the
// mesh renderer of its own object; it always turns to face the player.
#pragma once

#include <string>

#include "game/camera/CamController.h"
#include "platform/gloam.h"

namespace gloam {

class Samara : public Script {
    GLOAM_COMPONENT(Samara)
  public:
    std::string hora;  // the clock's short time text, read every frame
    Ref<Transform> Player;
    float DistanciaMaxima = 3.0f;
    std::string TimeForShow;
    Ref<CamController> cam;

    void awake() override;
    void update() override;
    void ShowSamara();
    void HideSamara();

    static void reflect(Fields<Samara>& f);

  private:
    float DistanciaDoPlayer = 0;
};

}  // namespace gloam
