// The smaller levels of a texture are made on the CPU as it is loaded: each a quarter of the one
// above, averaged in linear light (as the screen shows it), its alpha averaged as it stands.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "engine/core/images.h"

namespace gloam {
namespace {

Bitmap filled(int w, int h, std::initializer_list<std::array<unsigned char, 4>> pixels) {
    Bitmap b(w, h);
    size_t i = 0;
    for (auto& p : pixels) {
        std::copy(p.begin(), p.end(), b.rgba.begin() + std::ptrdiff_t(i));
        i += 4;
    }
    return b;
}

TEST(Mipmaps, EachLevelAveragesFourPixelsInLinearLight) {
    struct Case {
        const char* what;
        Bitmap from;
        int w, h;
        std::array<unsigned char, 4> first;
    };
    const Case cases[] = {
        // half the light of white is sRGB 188, not the 128 an average of the stored values gives
        {"black and white",
         filled(2, 2, {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}),
         1,
         1,
         {188, 188, 188, 255}},
        {"one colour stays",
         filled(2, 2, {{90, 40, 200, 10}, {90, 40, 200, 10}, {90, 40, 200, 10}, {90, 40, 200, 10}}),
         1,
         1,
         {90, 40, 200, 10}},
        {"alpha is averaged as it stands",
         filled(2, 1, {{255, 255, 255, 0}, {255, 255, 255, 255}}),
         1,
         1,
         {255, 255, 255, 128}},
        // an odd last column joins the last pixel: a third of white's light
        {"an odd width",
         filled(3, 1, {{0, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}),
         1,
         1,
         {156, 156, 156, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap half = halvedSrgb(c.from);
        ASSERT_EQ(half.width, c.w);
        ASSERT_EQ(half.height, c.h);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(int(half.rgba[size_t(k)]), int(c.first[size_t(k)]), 1) << "channel " << k;
    }
}

TEST(Mipmaps, TheChainEndsAtOnePixel) {
    Bitmap b(256, 64);
    int levels = 1;
    for (Bitmap l = halvedSrgb(b); !l.empty(); l = halvedSrgb(l)) {
        ++levels;
        if (l.width == 1 && l.height == 1) break;
    }
    EXPECT_EQ(levels, 9);  // 256 x 64 down to 1 x 1
    EXPECT_TRUE(halvedSrgb(Bitmap(1, 1)).empty()) << "nothing below one pixel";
}

}  // namespace
}  // namespace gloam
