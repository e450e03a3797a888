// A marker mesh beside something the player can use: drawn only while the player is near and the
// game is not paused, and turned every frame to face `player`.
#pragma once

#include "game/menus/PauseMenuController.h"
#include "platform/gloam.h"

namespace gloam {

class InteractIcon : public Script {
    GLOAM_COMPONENT(InteractIcon)
  public:
    Ref<MeshRenderer> Object;  // replaced at start-up by the renderer of this script's own object
    Ref<Transform> player;
    Ref<GameObject> Jogador;
    Ref<GameObject> interactObject;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;

    void start() override;
    void update() override;

    static void reflect(Fields<InteractIcon>& f);

  private:
    float TmpDistancia = 0;
};

}  // namespace gloam
