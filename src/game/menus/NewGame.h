// The main menu's way into the game. With a game saved it offers Continue (the way PLAY goes) and
// New game, which clears the levels' progress (every key a level's Save composes, and the progress
// the shared settings hold, such as the time played) and keeps every setting. With nothing saved,
// PLAY alone stands.
#pragma once

#include <string>
#include <vector>

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class NewGame : public Script {
    GLOAM_COMPONENT(NewGame)
  public:
    std::vector<Ref<Save>> levels;      // each level's Save (its sceneID)
    Ref<Save> settings;                 // the shared settings' Save
    std::vector<std::string> progress;  // its key texts that hold progress, not settings
    Ref<GameObject> playButton;         // shown with nothing saved
    Ref<GameObject> continueButton;     // these two with a game saved
    Ref<GameObject> newGameButton;
    bool Saved = false;  // a game was saved, as the buttons show

    void start() override;
    // Clears the progress (the question before it is the scene's) and shows the buttons anew.
    void StartOver();
    // Whether a game is saved: a level holds the player's position, or the settings hold progress.
    bool savedGame();

    static void reflect(Fields<NewGame>& f);

  private:
    void showButtons();
};

}  // namespace gloam
