// A key lying in the level. Its prompt takes it; the level remembers it under
// "PlayerSettings_Key_" + KeyID (through Save, which appends the level's sceneID).
#pragma once

#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class Key : public Script {
    GLOAM_COMPONENT(Key)
  public:
    Ref<Save> SV;
    int KeyID = 0;
    bool WithTheKey = false;  // the key has been taken; loaded from the store at start-up
    Ref<GameObject> KeyObject;
    Ref<GameObject> Jogador;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;

    void start() override;
    void update() override;
    void TakeKey();

    static void reflect(Fields<Key>& f);

  private:
    std::string storedKey() const { return "PlayerSettings_Key_" + std::to_string(KeyID); }
    float TmpDistancia = 0;
};

}  // namespace gloam
