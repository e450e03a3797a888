// The frame-rate counter option: shows or hides the object that displays the frame rate.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_FPSCounter : public Script {
    GLOAM_COMPONENT(PlayerSettings_FPSCounter)
  public:
    Ref<GameObject> MarkObject;
    Ref<GameObject> FPS;
    Ref<Save> SV;

    void start() override;
    void Set();
    static void reflect(Fields<PlayerSettings_FPSCounter>& f);

  private:
    bool Active = false;
};

}  // namespace gloam
