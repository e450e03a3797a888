// The progress reset: every stored value goes (settings included) and the game starts over at its
// first scene; optionally it quits as well.
#pragma once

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

    void Crash();
    void DeleteAllFiles();
    static void reflect(Fields<deleteAllFiles>& f);
};

}  // namespace gloam
