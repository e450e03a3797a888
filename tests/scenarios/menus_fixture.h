// The game's menu scenes (the main menu, the loading screens, a level's options panel) played
// headless through the same touches a player makes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ads/local_ads.h"
#include "support/harness.h"

namespace gloam::test {

class MenuScenes : public ::testing::Test {
  public:
    // A run of the game on this test's data folder, opening `scene` as the game opens a scene.
    void start(const std::string& scene, std::uint64_t seed = 1) {
        h.reset();
        h = std::make_unique<Harness>(dir.path(), seed);
        if (device) h->system().setLanguage(*device);
        if (adDelay >= 0) ads().setLoadDelay(adDelay);
        if (adFill >= 0) ads().setFillRate(adFill);
        auto problems = h->open(scene);
        std::string all;
        for (auto& p : problems)
            all += p + "\n";
        ASSERT_TRUE(problems.empty()) << all;
    }
    void play(const std::string& script, int maxFrames = 20000) { ASSERT_EQ(h->play(script, maxFrames), ""); }
    // Frames until `scene` is the open one (at most `limit`); false when it never came.
    bool runUntilScene(const std::string& scene, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (h->world().scenes().activeSceneName() == scene) return true;
            h->frames(1);
        }
        return h->world().scenes().activeSceneName() == scene;
    }
    std::string sceneName() { return h->world().scenes().activeSceneName(); }
    LocalAdClient& ads() { return static_cast<LocalAdClient&>(h->world().ads()); }
    Prefs& prefs() { return h->world().prefs(); }
    std::string text(const std::string& name) {
        auto* t = h->component<Text>(name);
        return t ? t->text : "<no text " + name + ">";
    }

    std::optional<SystemLanguage> device = SystemLanguage::English;
    float adDelay = -1, adFill = 1;  // the stand-in's delay (-1: the settings file's) and fill rate
    TempDir dir;
    std::unique_ptr<Harness> h;
};

}  // namespace gloam::test
