// A battery lying in the level. Its prompt takes it while fewer than 10 are held: the count goes up
// by one and is stored ("PlayerSettings_Batterys"), and the battery's object (with this script)
// leaves the level. With 10 or more held the battery stays and nothing is stored. Every frame the
// counter text shows this script's count as "N / 10".
#pragma once

#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class Battery : public Script {
    GLOAM_COMPONENT(Battery)
  public:
    int userBatterys = 0;  // this script's copy of the count, read at start-up
    Ref<Save> SV;
    Ref<GameObject> Jogador;
    Ref<GameObject> Pilha;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;
    Ref<Text> pilhas;

    void start() override;
    void update() override;
    void TakeBattery();
    // A battery taken leaves with its script at the end of the frame; its prompt goes with it.
    void onDestroy() override;

    static void reflect(Fields<Battery>& f);

  private:
    float TmpDistancia = 0;
};

// The counter text of a count: "3 / 10".
std::string batteryCounterText(int count);

}  // namespace gloam
