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

// ---- what each still shows: measured on its light in cells of 4 x 4 pixels, the grain averaged out ----

struct Cells {
    int w = 0, h = 0;
    std::vector<float> lum;
    explicit Cells(const Bitmap& b) : w(b.width / 4), h(b.height / 4), lum(size_t(w) * size_t(h)) {
        for (int y = 0; y < h * 4; ++y)
            for (int x = 0; x < w * 4; ++x)
                lum[size_t(y / 4) * size_t(w) + size_t(x / 4)] +=
                    luminance(b, size_t(y) * size_t(b.width) + size_t(x)) / 16.0f;
    }
    float at(int x, int y) const {
        return lum[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
    }
    float mean(int x0, int y0, int x1, int y1) const {
        float s = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                s += at(x, y);
        return s / float((x1 - x0 + 1) * (y1 - y0 + 1));
    }
    // How much a spot stands out from what is around it: above 0 bright, below 0 a dark hole.
    float spot(int x, int y) const {
        return mean(x - 1, y - 1, x + 1, y + 1) - mean(x - 5, y - 5, x + 5, y + 5);
    }
};

// How alike the middle half of the frame is to its mirror image (1: the same).
float mirrored(const Cells& c) {
    double ab = 0, aa = 0, bb = 0, ma = 0, mb = 0;
    int n = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = c.w / 4; x < c.w / 2; ++x, ++n)
            ma += c.at(x, y), mb += c.at(c.w - 1 - x, y);
    ma /= n, mb /= n;
    for (int y = 0; y < c.h; ++y)
        for (int x = c.w / 4; x < c.w / 2; ++x) {
            double a = c.at(x, y) - ma, b = c.at(c.w - 1 - x, y) - mb;
            ab += a * b, aa += a * a, bb += b * b;
        }
    return float(ab / std::sqrt(aa * bb + 1e-12));
}

// Where a face's eyes would be: the strongest pair of spots of one sign (-1 dark, 1 bright) level
// with each other and mirrored about the frame's middle, in the upper part of the frame; and the
// same sign's strength at the bridge between them.
struct Eyes {
    int y = 0, dx = 0;
    float strength = -1, bridge = 0;
};
Eyes findEyes(const Cells& c, int sign) {
    Eyes best;
    const int mid = c.w / 2;
    for (int y = c.h / 5; y <= c.h * 55 / 100; ++y)
        for (int dx = c.w / 25; dx <= c.w / 5; ++dx) {
            float pair = std::min(float(sign) * c.spot(mid - 1 - dx, y), float(sign) * c.spot(mid + dx, y));
            if (pair > best.strength)
                best = {y, dx, pair, float(sign) * 0.5f * (c.spot(mid - 1, y) + c.spot(mid, y))};
        }
    return best;
}

// The tallest patch of the frame's middle third that stands out by `by` from its row there (sign 1:
// brighter than the row's median, -1: darker): its rows, and how wide it is along most of them.
struct Patch {
    int top = 0, bottom = -1, left = 0, right = -1, width = 0;
    int height() const { return bottom - top + 1; }
};
Patch tallest(const Cells& c, int sign, float by) {
    const int x0 = c.w / 3, x1 = c.w * 2 / 3;
    std::vector<char> on(c.lum.size(), 0), seen(c.lum.size(), 0);
    for (int y = 0; y < c.h; ++y) {
        std::vector<float> row;
        for (int x = x0; x < x1; ++x)
            row.push_back(c.at(x, y));
        std::nth_element(row.begin(), row.begin() + long(row.size() / 2), row.end());
        for (int x = x0; x < x1; ++x)
            on[size_t(y * c.w + x)] = float(sign) * (c.at(x, y) - row[row.size() / 2]) > by;
    }
    Patch best;
    for (int start = 0; start < int(on.size()); ++start) {
        if (!on[size_t(start)] || seen[size_t(start)]) continue;
        std::vector<int> left(size_t(c.h), c.w), right(size_t(c.h), -1), todo{start};
        seen[size_t(start)] = 1;
        while (!todo.empty()) {
            int k = todo.back(), x = k % c.w, y = k / c.w;
            todo.pop_back();
            left[size_t(y)] = std::min(left[size_t(y)], x), right[size_t(y)] = std::max(right[size_t(y)], x);
            for (int m : {k - 1, k + 1, k - c.w, k + c.w})
                if (m >= 0 && m < int(on.size()) && std::abs(m % c.w - x) <= 1 && on[size_t(m)] &&
                    !seen[size_t(m)])
                    seen[size_t(m)] = 1, todo.push_back(m);
        }
        Patch p{c.h, -1, c.w, -1, 0};
        std::vector<int> widths;
        for (int y = 0; y < c.h; ++y)
            if (right[size_t(y)] >= 0) {
                p.top = std::min(p.top, y), p.bottom = y;
                p.left = std::min(p.left, left[size_t(y)]), p.right = std::max(p.right, right[size_t(y)]);
                widths.push_back(right[size_t(y)] - left[size_t(y)] + 1);
            }
        std::nth_element(widths.begin(), widths.begin() + long(widths.size() / 2), widths.end());
        p.width = widths[widths.size() / 2];
        if (p.height() > best.height()) best = p;
    }
    return best;
}

// Each still reads at a glance as what it shows. A face: the middle of the frame stands apart from its
// sides, it is its own mirror image, two eyes sit level in its upper part (darker or brighter than the
// face around them, as painted) with the bridge of the nose between them unlike them, and under them
// on its axis a mark (a mouth, or the hole where a nose was). The girl: a pale sliver of face much
// taller than it is wide between her hair, with an eye in it. The thing in the corridor: a pale shape
// standing in the middle, taller than wide.
TEST(ScareArt, EachReadsAsAFaceOrAFigure) {
    enum class Shows { Face, Veiled, Standing };
    struct Reading {
        const char* name;
        Shows shows;
        int eyes;    // -1 dark, 1 bright
        bool mouth;  // a mark under the eyes
    };
    const Reading readings[] = {
        {"scare_1", Shows::Face, -1, true},   {"scare_2", Shows::Face, -1, true},
        {"scare_3", Shows::Veiled, 0, false}, {"scare_4", Shows::Face, 1, true},
        {"scare_5", Shows::Face, -1, true},   {"scare_6", Shows::Standing, 0, false},
        {"scare_7", Shows::Face, 1, false},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.name);
        Cells c(make(r.name));
        if (r.shows == Shows::Face) {
            float middle = c.mean(c.w * 35 / 100, c.h * 15 / 100, c.w * 65 / 100, c.h * 85 / 100);
            float sides =
                0.5f * (c.mean(0, 0, c.w * 15 / 100, c.h - 1) + c.mean(c.w * 85 / 100, 0, c.w - 1, c.h - 1));
            EXPECT_GT(middle - sides, 0.05f) << "the face stands apart from the dark";
            EXPECT_GT(mirrored(c), 0.8f) << "a face is its own mirror image";
            Eyes e = findEyes(c, r.eyes);
            EXPECT_GT(e.strength, 0.04f) << "two eyes";
            EXPECT_GT(e.strength - e.bridge, 0.04f) << "with the bridge of the nose between them";
            if (r.mouth) {
                float mark = 0;
                for (int y = e.y + c.h / 12; y <= std::min(c.h - 1, e.y + c.h * 45 / 100); ++y)
                    for (int x = c.w / 2 - 2; x <= c.w / 2 + 1; ++x)
                        mark = std::max(mark, std::fabs(c.spot(x, y)));
                EXPECT_GT(mark, 0.05f) << "a mark under the eyes on the face's axis";
            }
        } else {
            Patch p = tallest(c, 1, r.shows == Shows::Veiled ? 0.08f : 0.04f);
            EXPECT_GT(p.height(), c.h * 3 / 10) << "tall";
            EXPECT_GT(p.height(), 3 * p.width) << "and narrow along most of it";
            if (r.shows == Shows::Veiled) {
                float eye = 0;
                for (int y = p.top; y <= p.top + p.height() / 2; ++y)
                    for (int x = p.left; x <= p.right; ++x)
                        eye = std::max(eye, std::fabs(c.spot(x, y)));
                EXPECT_GT(eye, 0.05f) << "an eye in the upper half of the face";
            }
        }
    }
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
