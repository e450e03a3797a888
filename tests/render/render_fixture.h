// Shared by the render tests: one hidden SDL window with a GL 3.3 core context for the whole test
// program (run under Xvfb when there is no display), a World with the mesh and sprite providers,
// a small lit room built by hand, and image measures.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/images.h"
#include "engine/core/meshes.h"
#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "platform/gloam.h"
#include "room_scene.h"

namespace gloam::rtest {

// The program's window, opened on first use at 320 x 180 (small: the software rasteriser is slow).
inline GlWindow& glWindow() {
    static GlWindow w = [] {
        GlWindow g;
        g.open(320, 180);
        return g;
    }();
    return w;
}

#define GLOAM_REQUIRE_GL()                                                                         \
    do {                                                                                           \
        if (!::gloam::rtest::glWindow().context) GTEST_SKIP() << ::gloam::rtest::glWindow().error; \
    } while (0)

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    float lum(int x, int y) const {
        const unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
    }
    // Mean luminance of a region given in fractions of the image (top row first).
    float meanLum(float x0, float y0, float x1, float y1) const {
        double s = 0;
        int n = 0;
        for (int y = int(y0 * float(h)); y < int(y1 * float(h)); ++y)
            for (int x = int(x0 * float(w)); x < int(x1 * float(w)); ++x, ++n)
                s += lum(x, y);
        return n ? float(s / n) : 0.0f;
    }
    float meanLum() const { return meanLum(0, 0, 1, 1); }
    float stdDevLum() const {
        float m = meanLum();
        double s = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s += (lum(x, y) - m) * (lum(x, y) - m);
        return float(std::sqrt(s / double(w * h)));
    }
};

// Mean absolute difference per channel, 0 .. 1.
inline float difference(const Image& a, const Image& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0f;
    double s = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) s += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return float(s / (double(a.rgba.size()) * 0.75 * 255.0));
}

// Share of the pixels where some channel differs by more than `tolerance` (of 255).
inline float changedShare(const Image& a, const Image& b, int tolerance = 6) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0f;
    size_t changed = 0, n = a.rgba.size() / 4;
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c])) > tolerance) {
                ++changed;
                break;
            }
    return float(changed) / float(n);
}

inline Image renderImage(Renderer& r, World& world, int w = 320, int h = 180) {
    r.render(world, w, h);
    Image img;
    EXPECT_TRUE(r.readPixels(img.rgba, img.w, img.h));
    return img;
}

// Two renderers of one world: one drawing static pieces in batches, one drawing every piece on
// its own, both without film grain (frames of the two are compared).
struct BatchedAndSingle {
    Renderer batched, single;
    std::string error;
    bool init(const std::string& assetsDir = "") {
        if (!batched.init(error) || !single.init(error)) return false;
        single.setBatching(false);
        for (Renderer* r : {&batched, &single}) {
            r->setFilmGrain(0);
            if (!assetsDir.empty()) r->setAssetsDir(assetsDir);
        }
        return true;
    }
};

inline void savePng(const Image& img, const std::string& name) {
    Bitmap b;
    b.width = img.w, b.height = img.h, b.rgba = img.rgba;
    std::string err;
    writePng(std::string(GLOAM_SOURCE_DIR) + "/build/" + name, b, err);
}

}  // namespace gloam::rtest
