// Two flashbacks of one level under the same FlashbackID share their stored flag: on the run in
// which one is seen the other still plays (each read the flag at start-up), on later runs neither.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/loader.h"
#include "support/harness.h"

namespace gloam::test {
namespace {

class FlashbackTwins : public ::testing::Test {
  protected:
    void start() {
        h = std::make_unique<Harness>(dir.path());
        nlohmann::json doc = {
            {"objects",
             {{{"id", "save"}, {"name", "Save"}, {"components", {{{"type", "Save"}, {"sceneID", 97}}}}},
              {{"id", "settings"},
               {"name", "SettingsSave"},
               {"components", {{{"type", "Save"}, {"sceneID", 0}}}}},
              {{"prefab", "player"}, {"id", "player"}},
              {{"prefab", "flashback"},
               {"id", "a"},
               {"name", "FlashbackA"},
               {"position", {0, 1.5, 30}},
               {"set", {{"Flashback.FlashbackID", 3}, {"Flashback.TimeToStop", 1}}},
               {"objects", {{"whitelight", {{"name", "WhiteLightA"}}}}}},
              {{"prefab", "flashback"},
               {"id", "b"},
               {"name", "FlashbackB"},
               {"position", {0, 1.5, 60}},
               {"set", {{"Flashback.FlashbackID", 3}, {"Flashback.TimeToStop", 1}}},
               {"objects", {{"whitelight", {{"name", "WhiteLightB"}}}}}}}}};
        SceneLoader loader(h->world(), assetsDir());
        BuildResult r = loader.build("Twins", doc);
        std::string all;
        for (auto& p : r.problems)
            all += p + "\n";
        ASSERT_TRUE(r.ok()) << all;
        h->world().introduce(r.roots);
        h->frames(2);
    }
    // The player's capsule entering a volume, as the physics reports it.
    void enter(const std::string& volume) {
        auto* v = h->component<BoxCollider>(volume);
        ASSERT_NE(v, nullptr) << volume;
        h->world().dispatchTrigger(*v, *h->component<CharacterController>("_FPSPlayer"), true);
        h->frames(1);
    }

    TempDir dir;
    std::unique_ptr<Harness> h;
};

TEST_F(FlashbackTwins, ShareOneFlag) {
    start();
    enter("FlashbackA");
    EXPECT_TRUE(h->active("WhiteLightA"));
    h->frames(70);
    EXPECT_FALSE(h->active("WhiteLightA"));
    EXPECT_EQ(h->world().prefs().getInt("PlayerSettings_HaveThisFlashback_397"), 1);
    enter("FlashbackB");  // read its flag before A was seen
    EXPECT_TRUE(h->active("WhiteLightB"));
    h->frames(70);

    h.reset();
    start();
    enter("FlashbackA");
    enter("FlashbackB");
    EXPECT_FALSE(h->active("WhiteLightA"));
    EXPECT_FALSE(h->active("WhiteLightB"));
    EXPECT_TRUE(h->active("RunButton"));
}

}  // namespace
}  // namespace gloam::test
