// A chained door that never opens: its prompt shows the locked message and plays the chain for
// 3 s of game time.
#pragma once

#include "game/menus/PauseMenuController.h"
#include "platform/gloam.h"

namespace gloam {

class Corrente_Door : public Script {
    GLOAM_COMPONENT(Corrente_Door)
  public:
    Ref<GameObject> SoundLocked;
    Ref<GameObject> Jogador;
    Ref<GameObject> Porta;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;
    Ref<Text> LockedText;

    void start() override;
    void update() override;
    void TryToOpen();

    static void reflect(Fields<Corrente_Door>& f);

  private:
    Sequence endLockedMessage();
    float TmpDistancia = 0;
};

}  // namespace gloam
