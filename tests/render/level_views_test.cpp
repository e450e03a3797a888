// The levels as shipped, drawn from the places a player can stand: within the draw-call budget in
// every view at the lowest and the highest quality with every effect on, and drawn by their batches
// exactly as piece by piece while the distance culler hides and shows the rooms' furniture.
#include "level_views.h"
#include "engine/render/ui_renderer.h"
#include "render_fixture.h"
#include "support/harness.h"

namespace gloam::rtest {
namespace {

class LevelViews : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelViews, EveryViewKeepsToTheDrawCallBudget) {
    GLOAM_REQUIRE_GL();
    test::Harness h;
    auto problems = h.open(GetParam());
    ASSERT_TRUE(problems.empty()) << problems.front();
    h.frames(3);
    PlayerRig player = findPlayer(h.world());
    ASSERT_TRUE(player.found());
    everyEffectOn(player);
    auto views = standingViews(h.world(), 4.0f, 6);
    ASSERT_GT(views.size(), 50u);
    Renderer renderer;
    UiRenderer ui;
    std::string err;
    ASSERT_TRUE(renderer.init(err)) << err;
    ASSERT_TRUE(ui.init(err)) << err;
    renderer.setAssetsDir(test::assetsDir());
    for (int quality : {1, 6}) {
        ASSERT_TRUE(chooseQuality(h.world(), quality));
        int worst = 0;
        LevelView at;
        for (const LevelView& v : views) {
            placePlayer(player, v);
            h.frames(1);  // the distance culler looks at where the player is
            placePlayer(player, v);
            renderer.render(h.world(), 160, 90);
            ui.render(h.world(), 160, 90);
            if (renderer.stats().drawCalls > worst) worst = renderer.stats().drawCalls, at = v;
        }
        EXPECT_LE(worst, 150) << GetParam() << " at quality " << quality << ", from (" << at.feet.x << ", "
                              << at.feet.y << ", " << at.feet.z << ") turned " << at.yaw;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelViews, ::testing::Values("House", "Sewer"),
                         [](const auto& info) { return std::string(info.param); });

TEST(LevelBatches, TheDistanceCullerHidesAndShowsFurnitureAsBefore) {
    GLOAM_REQUIRE_GL();
    test::Harness h;
    ASSERT_TRUE(h.open("House").empty());
    h.frames(3);
    PlayerRig player = findPlayer(h.world());
    ASSERT_TRUE(chooseQuality(h.world(), 1));  // rooms 35 m away and farther are hidden
    BatchedAndSingle r;
    ASSERT_TRUE(r.init(test::assetsDir())) << r.error;
    Renderer &batched = r.batched, &single = r.single;
    // from the cellar's corner the study and the living room are out of reach, from the living
    // room's corner the cellar; back and forth, looking across the house
    const LevelView walk[] = {{"cellar", {-10.5f, 0, -16}, 315, 0},
                              {"living", {-43.5f, 0, -16}, 45, 0},
                              {"cellar", {-10.5f, 0, -16}, 315, 0}};
    GameObject* study = h.object("StudyFurniture");
    ASSERT_TRUE(study);
    bool studyHidden = false;
    for (const LevelView& v : walk) {
        placePlayer(player, v);
        h.frames(1);
        placePlayer(player, v);
        studyHidden |= !study->activeSelf();
        Image a = renderImage(batched, h.world(), 320, 180);
        int calls = batched.stats().drawCalls;
        Image b = renderImage(single, h.world(), 320, 180);
        savePng(a, std::string("render_house_batched_") + v.name + ".png");
        EXPECT_LT(changedShare(a, b, 3), 0.001f) << v.name;
        EXPECT_LT(calls, single.stats().drawCalls / 2) << v.name;
    }
    EXPECT_TRUE(studyHidden) << "the walk never took the study out of reach";
}

}  // namespace
}  // namespace gloam::rtest
