// The flashback's painted memory: the same pixels every time it is painted, 16:9 at any width, by
// name through the generated images; and a washed-out still, no black left in it, with the gable's
// window blazing in the middle and grain over all.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/art/memory_art.h"

namespace gloam {
namespace {

float lum(const Bitmap& b, int x, int y) {
    const unsigned char* p = b.at(x, y);
    return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
}

TEST(MemoryArt, TheAtticIsAWashedOutStillWithItsWindowAblazePaintedAlike) {
    Bitmap still = paintAtticMemory();
    ASSERT_EQ(still.width, 480);
    ASSERT_EQ(still.height, 270);
    Bitmap small = paintAtticMemory(320);
    EXPECT_EQ(small.width, 320);
    EXPECT_EQ(small.height, 180);

    // painted afresh by its name: the same pixels
    registerMemoryArt();
    Bitmap named;
    ASSERT_TRUE(generateImage("flashback_attic", named));
    EXPECT_EQ(named.rgba, still.rgba);

    float darkest = 1, grain = 0;
    for (int y = 0; y < still.height; ++y)
        for (int x = 0; x < still.width; ++x) {
            darkest = std::min(darkest, lum(still, x, y));
            if (x > 0) grain += std::fabs(lum(still, x, y) - lum(still, x - 1, y));
        }
    EXPECT_GT(darkest, 0.08f) << "washed out: nothing is black";
    EXPECT_GT(grain / float(still.width * still.height), 0.015f) << "grain from pixel to pixel";
    float window = 0;
    int n = 0;
    for (int y = still.height * 46 / 100; y < still.height * 50 / 100; ++y)
        for (int x = still.width * 48 / 100; x < still.width * 52 / 100; ++x, ++n)
            window += lum(still, x, y);
    EXPECT_GT(window / float(n), 0.85f) << "the window in the gable, in the middle";
}

}  // namespace
}  // namespace gloam
