// A scene of the game played headless through the same touches a player makes, on this test's data
// folder, with the handles the scenario tests share. A handle to an object or a component that is
// not there throws, which ends the test with the name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/harness.h"

namespace gloam::test {

class LevelTest : public ::testing::Test {
  public:
    // A run of the game on this test's data folder; after an earlier one, what a restart sees.
    void boot(std::uint64_t seed = 1) {
        h.reset();
        h = std::make_unique<Harness>(dir.path(), seed);
    }
    // Opens `scene` as the game opens a scene; fails the test with the scene's problems.
    void openScene(const std::string& scene) {
        auto problems = h->open(scene);
        std::string all;
        for (auto& p : problems)
            all += p + "\n";
        ASSERT_TRUE(problems.empty()) << all;
    }
    void play(const std::string& script, int maxFrames = 20000) { ASSERT_EQ(h->play(script, maxFrames), ""); }
    void tap(const std::string& name) { play("tap " + name); }
    // Frames of 1/60 s, about `seconds` of them.
    void wait(float seconds) { h->frames(int(seconds * 60.0f + 0.5f)); }
    static std::string num(float v) { return std::to_string(v); }
    std::string sceneName() { return h->scenes().activeSceneName(); }

    bool active(const std::string& name) { return h->active(name); }
    GameObject& object(const std::string& name) {
        GameObject* go = h->object(name);
        if (!go) throw std::runtime_error("no object named " + name + " in " + sceneName());
        return *go;
    }
    template <class T>
    T& component(const std::string& name) {
        T* c = h->component<T>(name);
        if (!c) throw std::runtime_error("no such component on " + name);
        return *c;
    }
    RecordingAudio& audio() { return h->audio(); }
    Prefs& prefs() { return h->world().prefs(); }
    Clock& clock() { return h->world().clock(); }

    TempDir dir;
    std::unique_ptr<Harness> h;
};

}  // namespace gloam::test
