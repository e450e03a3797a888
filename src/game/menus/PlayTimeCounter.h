// Counts the time played in the levels, across levels and runs: the scaled game time the level runs
// (a paused game, at time scale 0, adds nothing), kept in whole seconds in the shared settings' store
// under "PlayerSettings_PlayedSeconds". It is written once a second; the part of a second that a scene
// change cuts off is not kept.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayTimeCounter : public Script {
    GLOAM_COMPONENT(PlayTimeCounter)
  public:
    static constexpr const char* kKey = "PlayerSettings_PlayedSeconds";

    Ref<Save> SV;  // the shared settings' Save (sceneID 0): the time follows the player from level to level
    int Seconds = 0;  // the whole seconds played, as stored

    void start() override;
    void update() override;
    static void reflect(Fields<PlayTimeCounter>& f);

  private:
    float part_ = 0;  // of the second under way
};

}  // namespace gloam
