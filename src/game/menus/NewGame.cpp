/*
 * Decides whether a saved game exists and shows the matching buttons. Both start and StartOver end
 * in showButtons, which asks savedGame afresh, so the buttons follow what is stored right after
 * progress is cleared. The check and the clearing build the shared progress keys alike, from a
 * progress text and the settings' sceneID.
 */
#include "game/menus/NewGame.h"

namespace gloam {

namespace {
void show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->setActive(on);
}
}  // namespace

void NewGame::start() {
    showButtons();
}

bool NewGame::savedGame() {
    // A stored position equal to a default Vector3 counts as nothing saved.
    for (auto& level : levels)
        if (Save* sv = level.get(); sv && sv->LoadVector3("PlayerSettings_XYZ") != Vector3{}) return true;
    for (auto& key : progress)
        if (settings->prefs().hasKey(key + std::to_string(settings->sceneID))) return true;
    return false;
}

void NewGame::StartOver() {
    // Built once beforehand, since the test below runs key by key.
    std::vector<std::string> progressKeys;
    for (auto& key : progress)
        progressKeys.push_back(key + std::to_string(settings->sceneID));
    prefs().deleteWhere([&](std::string_view key) {
        for (auto& level : levels)
            if (Save* sv = level.get(); sv && sv->composes(key)) return true;
        // Compared whole: with sceneID 0, a progress text "A" matches "A0" but not "A01".
        for (auto& k : progressKeys)
            if (key == k) return true;
        return false;
    });
    log().info("NEW GAME: PROGRESS CLEARED, SETTINGS KEPT");
    showButtons();
}

void NewGame::showButtons() {
    Saved = savedGame();
    show(playButton, !Saved);
    show(continueButton, Saved);
    show(newGameButton, Saved);
}

void NewGame::reflect(Fields<NewGame>& f) {
    f.field("levels", &NewGame::levels);
    f.field("settings", &NewGame::settings);
    f.field("progress", &NewGame::progress);
    f.field("playButton", &NewGame::playButton);
    f.field("continueButton", &NewGame::continueButton);
    f.field("newGameButton", &NewGame::newGameButton);
    f.field("Saved", &NewGame::Saved).runtime();
    f.op("StartOver", &NewGame::StartOver);
}

}  // namespace gloam
