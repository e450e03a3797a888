// A picture the player can look at as often as they like. While its view is open (from UseButton to
// SetOff) its prompt stays hidden; the view's close control hides the view and calls SetOff.
#pragma once

#include "game/menus/PauseMenuController.h"
#include "platform/gloam.h"

namespace gloam {

class GirlPic : public Script {
    GLOAM_COMPONENT(GirlPic)
  public:
    Ref<GameObject> Jogador;
    Ref<GameObject> interactObject;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;
    Ref<GameObject> PaperHUD;

    void update() override;
    void UseButton();
    void SetOff() { Using = false; }

    static void reflect(Fields<GirlPic>& f);

  private:
    float TmpDistancia = 0;
    bool Using = false;
};

}  // namespace gloam
