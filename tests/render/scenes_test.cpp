// Every scene of the build list and every test scene, loaded from its file as the game loads it,
// renders through its camera without a renderer error, and a scene with a 3-D view is not one flat
// colour (scenes that are only UI, such as the loading screens, have nothing to light). The Arena,
// where the player starts beside a bulb, is brighter with its lights than without them.
#include "render_fixture.h"
#include "support/harness.h"

namespace gloam::rtest {
namespace {

// The game's build list and the test scenes after it.
std::vector<std::string> shippedScenes() {
    test::Harness h;
    return h.scenes().buildList();
}

TEST(ShippedScenes, EachRendersItsPicture) {
    GLOAM_REQUIRE_GL();
    auto names = shippedScenes();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        test::Harness h;
        auto problems = h.open(name);
        ASSERT_TRUE(problems.empty()) << name << ": " << problems.front();
        h.frames(3);
        Renderer renderer;
        std::string err;
        ASSERT_TRUE(renderer.init(err)) << err;
        renderer.setAssetsDir(test::assetsDir());
        Image lit = renderImage(renderer, h.world());
        savePng(lit, "render_scene_" + name + ".png");
        EXPECT_GE(renderer.stats().cameras, 1) << name;
        for (auto& line : h.errorLog())
            EXPECT_EQ(line.find("RENDER:"), std::string::npos) << name << ": " << line;
        auto lights = h.world().componentsOf<Light>();
        if (lights.empty() || h.world().componentsOf<MeshRenderer>().empty()) continue;
        EXPECT_GT(lit.stdDevLum(), 0.002f) << name << " renders one flat colour";
        if (name != "Arena") continue;
        for (Light* l : lights)
            l->setEnabled(false);
        Image unlit = renderImage(renderer, h.world());
        EXPECT_GT(lit.meanLum(), unlit.meanLum() * 1.3f) << name << ": its lights light nothing";
    }
}

}  // namespace
}  // namespace gloam::rtest
