// A generic interactable: its prompt shows a text for 3 s of game time.
#pragma once

#include "game/menus/PauseMenuController.h"
#include "platform/gloam.h"

namespace gloam {

class Interact : public Script {
    GLOAM_COMPONENT(Interact)
  public:
    Ref<GameObject> Jogador;
    Ref<GameObject> interactObject;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;
    Ref<Text> textToInteract;

    void update() override;
    void UseButtonInteract();

    static void reflect(Fields<Interact>& f);

  private:
    Sequence removetxt();
    float TmpDistancia = 0;
};

}  // namespace gloam
