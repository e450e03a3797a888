// The progress reset: every stored value goes (settings included) and the game starts over at its
// first scene; optionally it quits as well.
#pragma once

#include "game/player/Controller.h"
#include "platform/gloam.h"

namespace gloam {

class deleteAllFiles : public Script {
    GLOAM_COMPONENT(deleteAllFiles)
  public:
    // Configured with the level's main objects; the reset itself needs none of them.
    Ref<GameObject> player;
    Ref<GameObject> camera;
    Ref<GameObject> canvas;
    Ref<GameObject> sun;
    Ref<GameObject> input;
    Ref<Controller> ctrl;

    void Crash();
    void DeleteAllFiles();
    // After every other step of the frame of a reset: scripts that store every frame (the position,
    // the render distance, the sensitivities) have written again since the keys were deleted.
    void lateUpdate() override;
    static void reflect(Fields<deleteAllFiles>& f);

  private:
    bool resetting_ = false;
};

}  // namespace gloam
