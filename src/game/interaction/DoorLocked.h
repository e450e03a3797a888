// A locked door. With its key taken, the prompt unlocks it: the door counts as open in the store at
// once ("PlayerSettings_Door_" + DoorID), the unlocking text and sound show and the joystick hides
// for 1.3 s of game time, then the door shows open. Without the key, the locked text and sound show
// for 3 s of game time and nothing is stored.
#pragma once

#include "game/interaction/Key.h"
#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class DoorLocked : public Script {
    GLOAM_COMPONENT(DoorLocked)
  public:
    Ref<Save> SV;
    int DoorID = 0;
    Ref<GameObject> doorLocked;
    Ref<GameObject> doorOpened;
    Ref<Key> key;
    Ref<GameObject> Jogador;
    Ref<GameObject> door;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;
    Ref<GameObject> Joystick;
    Ref<GameObject> audioUnlocking;
    Ref<GameObject> audioLocked;
    Ref<Text> textUnlocking;
    Ref<Text> textLocked;

    void start() override;
    void update() override;
    void OpenDoor();

    static void reflect(Fields<DoorLocked>& f);

  private:
    Sequence finishUnlocking();
    Sequence removeText();
    std::string storedKey() const { return "PlayerSettings_Door_" + std::to_string(DoorID); }

    // True once the door is unlocked: the door stands open.
    bool DoorHasLocked = false;
    float TmpDistancia = 0;
};

}  // namespace gloam
