// A flashback, walked into as a player walks, shows a memory: a still of a place with its shapes
// and its light, washed out but not washed away; not a flat grey wash over the level.
#include "engine/render/ui_renderer.h"
#include "render_fixture.h"
#include "support/harness.h"

namespace gloam::rtest {
namespace {

TEST(FlashbackView, ShowsTheMemoryThroughTheWhiteLight) {
    GLOAM_REQUIRE_GL();
    test::TempDir dir;
    test::Harness h(dir.path());
    auto problems = h.open("Scares");
    ASSERT_TRUE(problems.empty()) << problems.front();
    h.frames(80);
    ASSERT_EQ(h.play("walkto -32.8 -3.5 3000"), "");
    ASSERT_TRUE(h.active("WhiteLight")) << "the flashback plays";
    h.frames(90);  // into the middle of it

    Renderer renderer;
    UiRenderer ui;
    std::string err;
    ASSERT_TRUE(renderer.init(err)) << err;
    ASSERT_TRUE(ui.init(err)) << err;
    renderer.setAssetsDir(test::assetsDir());
    // the view and the screen over it, as a frame of the game draws them
    h.world().setScreenSize(320, 180);
    h.frames(1);
    renderer.render(h.world(), 320, 180);
    ui.render(h.world(), 320, 180);
    Image view;
    ASSERT_TRUE(renderer.readPixels(view.rgba, view.w, view.h));
    savePng(view, "render_flashback.png");
    // washed out: light, no black left
    EXPECT_GT(view.meanLum(), 0.3f);
    EXPECT_LT(view.meanLum(), 0.85f);
    // and yet a picture: a bright window in the middle of darker rafters and boards
    EXPECT_GT(view.stdDevLum(), 0.05f);
    EXPECT_GT(view.meanLum(0.45f, 0.35f, 0.55f, 0.5f), view.meanLum(0.2f, 0.1f, 0.35f, 0.3f) + 0.1f);
}

}  // namespace
}  // namespace gloam::rtest
