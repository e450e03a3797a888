// The game played from its main menu through the house and the sewer to the ending, headless, with
// the touches a player makes: taps on the HUD by object name, walks and turns steered by touches on
// the joystick and the look area. Helpers that cannot do what a step needs (a prompt that is not
// there, a place that cannot be reached) throw, which ends the test at that step with the reason.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "support/level_fixture.h"

namespace gloam::test {

class Playthrough : public LevelTest {
  protected:
    static constexpr int kSettings = 0;  // the shared settings' Save
    static constexpr int kHouse = 1;     // the levels' Saves
    static constexpr int kSewer = 2;

    void SetUp() override { boot(); }

    // From the title screen (after the brightness screen of the first start) through the warning and
    // the loading screen into the house (PLAY, or Continue where a game was saved).
    void menuToHouse() {
        expectOpen("MainMenu");
        if (active("CalibrationDoneButton")) tap("CalibrationDoneButton");
        tap("LoginButton");
        tap(active("ContinueButton") ? "ContinueButton" : "PlayButton");  // a game saved: Continue
        tap("WarnContinueButton");
        runUntilScene("House");
        settle();
    }
    void expectOpen(const std::string& scene) {
        auto problems = h->open(scene);
        if (!problems.empty()) throw std::runtime_error(scene + " does not open: " + problems.front());
    }
    // Frames until the named scene is the open one (a loading screen in between).
    void runUntilScene(const std::string& scene, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (sceneName() == scene) {
                arrived = clock().time();
                return;
            }
            h->frames(1);
        }
        throw std::runtime_error("still in " + sceneName() + " after " + std::to_string(maxFrames) +
                                 " frames, waiting for " + scene);
    }
    // The opening: the player lands on the floor and the HUD comes out from behind the vignette.
    void settle() { h->frames(75); }
    float arrived = 0;  // the game time at which runUntilScene saw its scene open

    // A step that cannot be played throws (the base's play would only end the helper).
    void play(const std::string& script, int maxFrames = 20000) {
        std::string err = h->play(script, maxFrames);
        if (!err.empty()) throw std::runtime_error("in " + sceneName() + ": " + err);
    }
    void tap(const std::string& name) { play("tap " + name + "\nwait 1"); }
    // Walks through the points in turn.
    void walk(std::initializer_list<std::pair<float, float>> points) {
        std::string s;
        for (auto& [x, z] : points)
            s += "walkto " + num(x) + " " + num(z) + "\n";
        play(s);
    }
    void face(float x, float z) { play("face " + num(x) + " " + num(z)); }
    Vector3 playerPosition() { return object("_FPSPlayer").transform().position(); }

    // A stored key as the Save with `sceneID` composes it.
    int stored(const std::string& key, int sceneID) {
        return h->world().prefs().getInt(key + std::to_string(sceneID));
    }
    bool hasKey(const std::string& key, int sceneID) {
        return h->world().prefs().hasKey(key + std::to_string(sceneID));
    }
};

}  // namespace gloam::test
