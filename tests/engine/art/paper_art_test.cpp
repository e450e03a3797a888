// The sheet a note is read on: light old paper that dark ink reads on, its tone uneven, fibres in
// it, two creases of a letter folded in three, edges browned and torn, the same every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/art/paper_art.h"
#include "engine/core/images.h"

namespace gloam::test {
namespace {

float lum(const Bitmap& b, int x, int y) {
    const unsigned char* p = b.at(x, y);
    return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
}
int alpha(const Bitmap& b, int x, int y) {
    return b.at(x, y)[3];
}
// The mean luminance over a box of pixels [x0, x1) x [y0, y1).
float mean(const Bitmap& b, int x0, int y0, int x1, int y1) {
    double s = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            s += lum(b, x, y);
    return float(s / double((x1 - x0) * (y1 - y0)));
}

TEST(PaperArt, ASheetOfOldPaperWithATornOutlineAndTheCreasesOfAFold) {
    registerPaperArt();
    Bitmap b;
    ASSERT_TRUE(generateImage("note_paper", b));
    ASSERT_EQ(b.width, 512);
    ASSERT_EQ(b.height, 532);  // the note view's sheet, 25 by 26
    EXPECT_EQ(paintNotePaper(512).rgba, b.rgba) << "the same every time";
    const int w = b.width, h = b.height;

    // light enough for dark ink: even its darker parts (the 5th of a hundred) stand far above it
    std::vector<float> middle;
    for (int y = h / 10; y < h * 9 / 10; y += 2)
        for (int x = w / 10; x < w * 9 / 10; x += 2)
            middle.push_back(lum(b, x, y));
    std::nth_element(middle.begin(), middle.begin() + long(middle.size() / 20), middle.end());
    EXPECT_GT(middle[middle.size() / 20], 0.6f);

    // not a flat colour: the tone drifts over the sheet, gently, and the fibres break it up finely
    float lo = 1, hi = 0, fine = 0;
    for (int cy = 1; cy < 7; ++cy)
        for (int cx = 1; cx < 7; ++cx) {
            float m = mean(b, cx * w / 8, cy * h / 8 + 4, (cx + 1) * w / 8, cy * h / 8 + 24);
            lo = std::min(lo, m), hi = std::max(hi, m);
        }
    for (int y = h / 4; y < h / 4 + 64; ++y)
        for (int x = w / 4; x < w / 4 + 64; ++x)
            fine += std::fabs(lum(b, x + 1, y) - lum(b, x, y)) / (64 * 64);
    EXPECT_GT(hi - lo, 0.02f) << "uneven";
    EXPECT_LT(hi - lo, 0.2f) << "but only a little";
    EXPECT_GT(fine, 0.003f) << "fibres and grain";

    // folded in three: a darker line across the whole sheet at a third and at two thirds of it
    auto row = [&](int y) { return mean(b, w / 8, y - 1, w * 7 / 8, y + 2); };
    for (int fold : {h / 3, h * 2 / 3}) {
        float least = 1;
        for (int y = fold - 6; y <= fold + 6; ++y)
            least = std::min(least, row(y));
        EXPECT_LT(least, 0.5f * (row(fold - 30) + row(fold + 30)) - 0.015f) << "a crease at row " << fold;
    }

    // the edges browned by hands, darker than the middle
    float rim = 0.25f * (mean(b, 12, h / 4, 30, h * 3 / 4) + mean(b, w - 30, h / 4, w - 12, h * 3 / 4) +
                         mean(b, w / 4, h - 30, w * 3 / 4, h - 12) + mean(b, w / 4, 20, w * 3 / 4, 38));
    EXPECT_LT(rim, mean(b, w / 4, h / 4, w * 3 / 4, h * 3 / 4) - 0.03f);

    // the outline is torn: clear outside it, opaque inside, and it wanders along the top
    EXPECT_EQ(alpha(b, w / 2, h / 2), 255);
    std::vector<int> tops;
    int showing = 0;  // pixels of the frame's border that are not clear
    for (int x = w / 10; x < w * 9 / 10; ++x) {
        showing += alpha(b, x, 0) != 0;
        showing += alpha(b, x, h - 1) != 0;
        int y = 0;
        while (y < h && alpha(b, x, y) < 128)
            ++y;
        tops.push_back(y);
    }
    for (int y = h / 10; y < h * 9 / 10; ++y)
        showing += (alpha(b, 0, y) != 0) + (alpha(b, w - 1, y) != 0);
    EXPECT_EQ(showing, 0) << "clear outside the outline";
    auto [shallow, deep] = std::minmax_element(tops.begin(), tops.end());
    EXPECT_GE(*deep - *shallow, 4) << "a ragged top";
    EXPECT_LT(*deep, h / 15) << "yet the sheet is whole";
}

}  // namespace
}  // namespace gloam::test
