// The main menu scene: a login panel first, then the menu canvas with its three pages (main menu,
// credits, the exit question), the phone's back key, quitting, and a pop-up ad when it opens.
#pragma once

#include "game/ads/AdmobManager.h"
#include "platform/gloam.h"

namespace gloam {

class MainMenuController : public Script {
    GLOAM_COMPONENT(MainMenuController)
  public:
    Ref<GameObject> LoginCanvas;
    Ref<GameObject> MenuCanvas;
    Ref<GameObject> Menu;
    Ref<GameObject> Credits;
    Ref<GameObject> Exit;
    Ref<Animator> camAnim;
    Ref<AdmobManager> admob;

    void start() override;
    void update() override;

    void LoginAtGame();
    void GoToMenu();
    void GoToCredits();
    void GoToExit();
    void DisableAll();
    void LoadScene(const std::string& scene);
    void CloseGame();

    static void reflect(Fields<MainMenuController>& f);
};

}  // namespace gloam
