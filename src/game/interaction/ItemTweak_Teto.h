// The tool that opens the ceiling hatch. Its prompt takes it: the tool's object (with this script)
// is destroyed and the level remembers it ("PlayerSettings_ItemTweak_Teto"). The hatch keeps reading
// WithItem through its reference after the object has gone.
#pragma once

#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class ItemTweak_Teto : public Script {
    GLOAM_COMPONENT(ItemTweak_Teto)
  public:
    bool WithItem = false;  // the tool is held; loaded from the store at start-up
    Ref<Save> SV;
    Ref<GameObject> Jogador;
    Ref<GameObject> interactObject;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;

    void start() override;
    void update() override;
    void TakeItem();
    // The tool leaves with its script at the end of the frame; its prompt goes with it.
    void onDestroy() override;

    static void reflect(Fields<ItemTweak_Teto>& f);

  private:
    float TmpDistancia = 0;
};

}  // namespace gloam
