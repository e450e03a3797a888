// The game's menu scenes (the main menu, the loading screens, a level's options panel) played
// headless through the same touches a player makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ads/local_ads.h"
#include "support/level_fixture.h"

namespace gloam::test {

class MenuScenes : public LevelTest {
  public:
    // A run of the game on this test's data folder, opening `scene` as the game opens a scene.
    void start(const std::string& scene, std::uint64_t seed = 1) {
        boot(seed);
        if (device) h->system().setLanguage(*device);
        if (adDelay >= 0) ads().setLoadDelay(adDelay);
        if (adFill >= 0) ads().setFillRate(adFill);
        if (brightnessChosen) prefs().setInt("PlayerSettings_BrightnessCalibrated0", 1);
        openScene(scene);
    }
    // Frames until `scene` is the open one (at most `limit`); false when it never came.
    bool runUntilScene(const std::string& scene, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (sceneName() == scene) return true;
            h->frames(1);
        }
        return sceneName() == scene;
    }
    LocalAdClient& ads() { return h->ads(); }
    std::string text(const std::string& name) {
        auto* t = h->component<Text>(name);
        return t ? t->text : "<no text " + name + ">";
    }

    std::optional<SystemLanguage> device = SystemLanguage::English;
    float adDelay = -1, adFill = 1;  // the stand-in's delay (-1: the settings file's) and fill rate
    // The player has been through the brightness screen of the first start (it shows over the menu
    // until then).
    bool brightnessChosen = true;
};

}  // namespace gloam::test
