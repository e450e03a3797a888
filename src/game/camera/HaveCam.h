// The handheld camera lying in the level. Its prompt takes it for good
// ("PlayerSettings_HaveCamera"): a door nearby opens, the pick-up sound plays for 1.5 s of game
// time, the paper shows and the HUD gains the camera button.
#pragma once

#include "game/camera/Paper_Exit.h"
#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class HaveCam : public Script {
    GLOAM_COMPONENT(HaveCam)
  public:
    Ref<Save> SV;
    bool HaveCamera = false;  // the camera has been taken
    Ref<GameObject> camButton;
    Ref<GameObject> takeCamButton;
    Ref<GameObject> cameraObject;
    Ref<Paper_Exit> paper;
    Ref<GameObject> Jogador;
    Ref<GameObject> camera;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;
    Ref<GameObject> DoorClosed;
    Ref<GameObject> DoorOpened;
    Ref<GameObject> AudioSource;

    void start() override;
    void update() override;
    void TakeCamera();

    static void reflect(Fields<HaveCam>& f);

  private:
    Sequence reloadSound();
    float TmpDistancia = 0;
};

}  // namespace gloam
