// Shows the stored play-time text. Nothing in the game writes it yet, so it reads empty unless the
// store already holds it.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class playTime : public Script {
    GLOAM_COMPONENT(playTime)
  public:
    std::string Time;
    Ref<Save> SV;
    Ref<Text> textPlayTime;

    void start() override;
    void update() override;
    static void reflect(Fields<playTime>& f);
};

}  // namespace gloam
