// A note lying in the level. Its prompt opens the note's full-screen view, removes the note and its
// marker and remembers that it was read ("PlayerSettings_Readed" + PaperID), so that a read note is
// gone on every later start of the level.
#pragma once

#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class Paper : public Script {
    GLOAM_COMPONENT(Paper)
  public:
    Ref<GameObject> Jogador;
    Ref<GameObject> paper;
    Ref<GameObject> PaperHUD;
    Ref<GameObject> ButtonForShow;
    Ref<Save> SV;
    int PaperID = 0;
    float Distancia = 1.5f;
    Ref<PauseMenuController> pause;
    Ref<GameObject> interactIcon;

    void start() override;
    void update() override;
    void ReadPaper();

    bool read() const { return Readed; }
    static void reflect(Fields<Paper>& f);

  private:
    std::string storedKey() const { return "PlayerSettings_Readed" + std::to_string(PaperID); }
    bool Readed = false;
    float TmpDistancia = 0;
};

}  // namespace gloam
