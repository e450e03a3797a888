// The game is dark by design, yet at the brightness a first start gives (the picture as drawn) a
// player can make out shapes wherever they stand: from every place a player can stand in a level,
// one of the four ways they can turn shows a spread of luminance between the view's darker and
// lighter parts, and so do three views in four of all of them. (A view straight at a wall up close
// is flat however it is lit; a horror game may leave a corner black.)
#include <algorithm>

#include "level_views.h"
#include "render_fixture.h"
#include "support/harness.h"

namespace gloam::rtest {
namespace {

constexpr int kTurns = 4;
// Measured at brightness 1 on the software rasteriser: the flattest place's best view spreads 0.036
// in the house and 0.021 in the sewer; a quarter of all views spread less than 0.047 and 0.022.
constexpr float kFloor = 0.018f;

// The spread of a view: the luminance that the lightest tenth of its pixels reach over the one the
// darkest tenth stay under.
float spread(const Image& img) {
    std::vector<float> l;
    l.reserve(size_t(img.w * img.h));
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            l.push_back(img.lum(x, y));
    std::sort(l.begin(), l.end());
    return l[l.size() * 9 / 10] - l[l.size() / 10];
}

class ViewsAtTheFirstBrightness : public ::testing::TestWithParam<const char*> {};

TEST_P(ViewsAtTheFirstBrightness, WhereverAPlayerStandsSomeWayShowsShapes) {
    GLOAM_REQUIRE_GL();
    test::Harness h;
    auto problems = h.open(GetParam());
    ASSERT_TRUE(problems.empty()) << problems.front();
    h.frames(3);
    ASSERT_FLOAT_EQ(h.system().brightness(), 1.0f) << "a first start shows the picture as drawn";
    PlayerRig player = findPlayer(h.world());
    ASSERT_TRUE(player.found());
    auto views = standingViews(h.world(), 4.0f, kTurns);  // each place's turns one after the other
    ASSERT_GT(views.size(), size_t(30 * kTurns));
    Renderer renderer;
    std::string err;
    ASSERT_TRUE(renderer.init(err)) << err;
    renderer.setAssetsDir(test::assetsDir());
    std::vector<float> all;
    float flattestPlace = 1;
    LevelView at;
    Image atImage;
    for (size_t i = 0; i + kTurns <= views.size(); i += kTurns) {
        float best = 0;
        Image bestImage;
        for (int t = 0; t < kTurns; ++t) {
            const LevelView& v = views[i + size_t(t)];
            placePlayer(player, v);
            h.frames(1);  // the distance culler looks at where the player is
            placePlayer(player, v);
            Image img = renderImage(renderer, h.world(), 160, 90);
            const float s = spread(img);
            all.push_back(s);
            if (s > best) best = s, bestImage = img;
        }
        if (best < flattestPlace) flattestPlace = best, at = views[i], atImage = bestImage;
    }
    savePng(atImage, std::string("render_flattest_place_") + GetParam() + ".png");
    EXPECT_GE(flattestPlace, kFloor) << GetParam() << ": nothing to make out from (" << at.feet.x << ", "
                                     << at.feet.y << ", " << at.feet.z << ") whichever way one turns";
    std::sort(all.begin(), all.end());
    EXPECT_GE(all[all.size() / 4], kFloor) << GetParam() << ": a quarter of the views are flat";
}

INSTANTIATE_TEST_SUITE_P(Levels, ViewsAtTheFirstBrightness, ::testing::Values("House", "Sewer"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace gloam::rtest
