// The Scares scene played headless through the HUD: the player walks to each scare with `walkto`,
// raises the handheld camera by its button, and the tests look at the world, the log and the
// stored keys.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/audio/recording_audio.h"
#include "game/camera/CamController.h"
#include "game/menus/PauseMenuController.h"
#include "support/harness.h"

namespace gloam::test {

class Scares : public ::testing::Test {
  protected:
    static constexpr int kSceneID = 95;  // the Scares' Save

    void SetUp() override { start(); }

    // A run of the game on this test's data folder, the Scares opened as a level start does it.
    void start() {
        h = std::make_unique<Harness>(dir.path(), seed);
        auto problems = h->open("Scares");
        std::string all;
        for (auto& p : problems)
            all += p + "\n";
        ASSERT_TRUE(problems.empty()) << all;
    }
    // Quits (the store reaches the disk) and starts the game again on the same data.
    void restart() {
        h.reset();
        start();
    }
    // The opening vignette hides the HUD for 1.1 s; this waits it out and lets the player settle.
    void settle() { wait(1.3f); }
    void play(const std::string& script, int maxFrames = 20000) { ASSERT_EQ(h->play(script, maxFrames), ""); }
    void walkTo(float x, float z) { play("walkto " + num(x) + " " + num(z) + " 3000\nwait 1"); }
    void tap(const std::string& name) { play("tap " + name); }
    // Raises the handheld camera and waits until it is up.
    void raiseCamera() {
        tap("CameraButton");
        wait(1.1f);
        ASSERT_TRUE(cam().CamActive);
    }
    static std::string num(float v) { return std::to_string(v); }
    // Frames of 1/60 s, about `seconds` of them.
    void wait(float seconds) { h->frames(int(seconds * 60.0f + 0.5f)); }

    bool active(const std::string& name) { return h->active(name); }
    GameObject& object(const std::string& name) {
        GameObject* go = h->object(name);
        if (!go) throw std::runtime_error("no object named " + name);
        return *go;
    }
    template <class T>
    T& component(const std::string& name) {
        T* c = h->component<T>(name);
        if (!c) throw std::runtime_error("no such component on " + name);
        return *c;
    }

    std::string stored(const std::string& key) const { return key + std::to_string(kSceneID); }
    int storedInt(const std::string& key) { return h->world().prefs().getInt(stored(key)); }

    CamController& cam() { return component<CamController>("CameraRig"); }
    PauseMenuController& pause() { return component<PauseMenuController>("PauseMenu"); }
    RecordingAudio& audio() { return h->audio(); }
    Clock& clock() { return h->world().clock(); }
    Transform& player() { return object("_FPSPlayer").transform(); }

    TempDir dir;
    std::uint64_t seed = 1;
    std::unique_ptr<Harness> h;
};

}  // namespace gloam::test
