// The scare art painted at load: seven distinct stills, dark with a bright subject, made the same
// every time, at the size asked, and served by name to scene files as sprites and textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/art/scare_art.h"
#include "engine/core/images.h"
#include "support/harness.h"

namespace gloam::test {
namespace {

float luminance(const Bitmap& b, size_t i) {
    const unsigned char* p = &b.rgba[i * 4];
    return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
}

Bitmap make(const std::string& name, int size = 0) {
    registerScareArt();
    Bitmap b;
    EXPECT_TRUE(generateImage(name, b, size)) << name;
    return b;
}

TEST(ScareArt, SevenStillsDarkWithABrightSubjectAndNoneLikeAnother) {
    std::vector<Bitmap> stills;
    for (int n = 1; n <= 7; ++n) {
        std::string name = "scare_" + std::to_string(n);
        SCOPED_TRACE(name);
        Bitmap b = make(name);
        ASSERT_EQ(b.width, 640);
        ASSERT_EQ(b.height, 360);  // the screen's shape
        size_t count = size_t(b.width) * size_t(b.height), dark = 0, bright = 0;
        for (size_t i = 0; i < count; ++i) {
            float l = luminance(b, i);
            dark += l < 0.2f;
            bright += l > 0.35f;
            ASSERT_EQ(b.rgba[i * 4 + 3], 255) << "opaque";
        }
        EXPECT_GT(double(dark) / double(count), 0.45) << "mostly dark";
        EXPECT_GT(double(bright) / double(count), 0.01) << "something in it stands out";
        stills.push_back(std::move(b));
    }
    // any two differ plainly over a good part of the frame
    for (size_t a = 0; a < stills.size(); ++a)
        for (size_t b = a + 1; b < stills.size(); ++b) {
            size_t count = stills[a].rgba.size() / 4, differ = 0;
            for (size_t i = 0; i < count; ++i)
                differ += std::fabs(luminance(stills[a], i) - luminance(stills[b], i)) > 0.1f;
            EXPECT_GT(double(differ) / double(count), 0.05) << "scare_" << a + 1 << " and scare_" << b + 1;
        }
}

TEST(ScareArt, TheSamePictureEveryTimeAtTheSizeAsked) {
    Bitmap a = make("scare_4", 320), b = make("scare_4", 320);
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 180);
    EXPECT_EQ(a.rgba, b.rgba);
    Bitmap skin = make("samara_skin"), cloth = make("hatman_cloth");
    EXPECT_EQ(skin.width, skin.height);
    EXPECT_EQ(cloth.width, cloth.height);
    // the cloth tiles: across its edges it changes no more than between any two neighbouring columns
    auto at = [&](int x, int y) { return luminance(cloth, size_t(y) * size_t(cloth.width) + size_t(x)); };
    auto across = [&](int x0, int x1) {
        float d = 0;
        for (int y = 0; y < cloth.height; ++y)
            d += std::fabs(at(x0, y) - at(x1, y));
        return d;
    };
    float seam = across(cloth.width - 1, 0), worst = 0;
    for (int x = 0; x + 1 < cloth.width; ++x)
        worst = std::max(worst, across(x, x + 1));
    EXPECT_LE(seam, worst * 1.05f);
}

TEST(ScareArt, SceneFilesGetThemByName) {
    Harness h;
    for (auto& name : scareArtNames()) {
        auto sprite = h.world().assets().get<Sprite>(name);
        ASSERT_TRUE(sprite) << name;
        EXPECT_GT(sprite->width(), 0);
    }
}

}  // namespace
}  // namespace gloam::test
