/*
 * Drives the start scene by switching objects on and off. At first the camera animator is held
 * still and the pop-up is asked for; LoginAtGame then swaps the login canvas for the menu canvas,
 * lets the animator run and opens the main page. Each change of page goes through DisableAll
 * first, so that only one of the three pages is up.
 */
#include "game/menus/MainMenuController.h"

namespace gloam {

void MainMenuController::start() {
    camAnim->setEnabled(false);
    admob->ShowPopUp();
}

void MainMenuController::update() {
    // The back button of the phone arrives as Escape. Held, it keeps the exit question up.
    if (input().key(KeyCode::Escape)) {
        // Runs again in each frame the key is down, so a page opened meanwhile gives way to the
        // exit question at the next update.
        DisableAll();
        Exit->setActive(true);
    }
}

void MainMenuController::LoginAtGame() {
    LoginCanvas->setActive(false);
    MenuCanvas->setActive(true);
    camAnim->setEnabled(true);
    GoToMenu();
}

void MainMenuController::DisableAll() {
    Menu->setActive(false);
    Credits->setActive(false);
    Exit->setActive(false);
}

void MainMenuController::GoToMenu() {
    DisableAll();
    Menu->setActive(true);
}

void MainMenuController::GoToCredits() {
    DisableAll();
    Credits->setActive(true);
}

void MainMenuController::GoToExit() {
    DisableAll();
    Exit->setActive(true);
}

void MainMenuController::LoadScene(const std::string& scene) {
    scenes().loadScene(scene);
}

void MainMenuController::CloseGame() {
    // Has to come before quit, which ends the game.
    system().clearCache();
    system().quit();
}

void MainMenuController::reflect(Fields<MainMenuController>& f) {
    f.field("LoginCanvas", &MainMenuController::LoginCanvas);
    f.field("MenuCanvas", &MainMenuController::MenuCanvas);
    f.field("Menu", &MainMenuController::Menu);
    f.field("Credits", &MainMenuController::Credits);
    f.field("Exit", &MainMenuController::Exit);
    f.field("camAnim", &MainMenuController::camAnim);
    f.field("admob", &MainMenuController::admob);
    f.op("LoginAtGame", &MainMenuController::LoginAtGame);
    f.op("GoToMenu", &MainMenuController::GoToMenu);
    f.op("GoToCredits", &MainMenuController::GoToCredits);
    f.op("GoToExit", &MainMenuController::GoToExit);
    f.op("DisableAll", &MainMenuController::DisableAll);
    f.op("LoadScene", &MainMenuController::LoadScene);
    f.op("CloseGame", &MainMenuController::CloseGame);
}

}  // namespace gloam
