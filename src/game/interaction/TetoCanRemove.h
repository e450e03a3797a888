// The ceiling hatch. Its prompt opens it when the tool is held (the blocker goes for good and the
// level remembers it, "PlayerSettings_Teto"), and otherwise shows Text. After every press the prompt
// rests for 3 s of game time. A hatch found open at start-up removes its own object.
#pragma once

#include "game/interaction/ItemTweak_Teto.h"
#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class TetoCanRemove : public Script {
    GLOAM_COMPONENT(TetoCanRemove)
  public:
    Ref<GameObject> Jogador;
    Ref<GameObject> interactObject;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;
    Ref<GameObject> Text;
    Ref<GameObject> BlockerObject;
    Ref<ItemTweak_Teto> item;
    Ref<Save> SV;

    void start() override;
    void update() override;
    void TryOpenThat();

    bool open() const { return HasAberto; }
    bool resting() const { return Cooldown; }
    static void reflect(Fields<TetoCanRemove>& f);

  private:
    Sequence RemoveText();

    float TmpDistancia = 0;
    bool HasAberto = false;
    bool Cooldown = false;
};

}  // namespace gloam
