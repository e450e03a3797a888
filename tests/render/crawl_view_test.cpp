// Crawling through the house's duct and the sewer's pipe, as a player gets there: the view shows the
// metal round the player (its walls to either side of the way ahead), not a black screen or the top
// of the duct's roof.
#include "render_fixture.h"
#include "support/harness.h"

namespace gloam::rtest {
namespace {

struct Crawl {
    const char* name;
    const char* scene;
    const char* roof;       // the duct's roof
    const char* storedKey;  // what the player has done before: the way there is open
    const char* walk;       // from the level's spawn point into the duct, crouched
};

const Crawl kCrawls[] = {
    {"HouseDuct", "House", "DuctRoof", "PlayerSettings_HaveCamera1",
     "walkto -32 0\nwalkto -29 0\nwalkto -29 4.3\nwalkto -26.2 9\nface -22 9\ntap CrouchButton\nwait 10\n"
     "walkto -24.2 9\nwait 30\n"},
    {"SewerPipe", "Sewer", "PipeRoof", "PlayerSettings_Readed12",
     "walkto -33 -9\nwalkto -33 -5.5\nwalkto -33 -2\nwalkto -16 -2\nface -16 -6\ntap CrouchButton\nwait 10\n"
     "walkto -16 -3.6\nwait 30\n"},
};

void PrintTo(const Crawl& c, std::ostream* os) {
    *os << c.name;
}

class CrawlView : public ::testing::TestWithParam<Crawl> {};

TEST_P(CrawlView, ShowsTheDuctRoundThePlayer) {
    GLOAM_REQUIRE_GL();
    const Crawl& c = GetParam();
    test::TempDir dir;
    test::Harness h(dir.path());
    h.world().prefs().setInt(c.storedKey, 1);
    auto problems = h.open(c.scene);
    ASSERT_TRUE(problems.empty()) << problems.front();
    h.frames(80);  // the opening vignette
    ASSERT_EQ(h.play(c.walk), "");
    ASSERT_FALSE(h.active("CrouchButton")) << "the player is inside, crouched";
    // the eyes and the lamp stay under the roof, not in it or over it
    ASSERT_TRUE(h.object(c.roof));
    Transform& roof = h.object(c.roof)->transform();
    EXPECT_LT(h.object("PlayerCamera")->transform().position().y + 0.05f,
              roof.position().y - roof.lossyScale().y / 2);

    Renderer renderer;
    std::string err;
    ASSERT_TRUE(renderer.init(err)) << err;
    renderer.setAssetsDir(test::assetsDir());
    Image view = renderImage(renderer, h.world());
    savePng(view, std::string("render_crawl_") + c.name + ".png");
    // the duct's walls stand to the left and the right of the way out ahead, below the HUD's top row
    float left = view.meanLum(0.02f, 0.35f, 0.3f, 0.95f), right = view.meanLum(0.7f, 0.35f, 0.98f, 0.6f);
    EXPECT_GT(left, 0.075f) << "the left wall is dark";
    EXPECT_GT(right, 0.075f) << "the right wall is dark";
    EXPECT_GT(view.stdDevLum(), 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Levels, CrawlView, ::testing::ValuesIn(kCrawls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gloam::rtest
