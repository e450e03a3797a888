#include "engine/art/paper_art.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/art/paint_kit.h"

namespace gloam {

namespace {

using namespace paint;

constexpr int kWidth = 512;
constexpr float kHigh = 26.0f / 25.0f;  // the sheet's height for a width of 1

// How far in from the sheet's outline a point lies (x across 0..1, y down 0..kHigh), its outline
// torn: ragged everywhere, most along the top, where it came out of a pad. The tear reaches less
// than 0.05 in, so an edge farther than kNear is only measured, not torn (what is that far in is
// painted alike at any distance).
constexpr float kNear = 0.12f;
float inside(float x, float y) {
    float in = std::min({x, 1 - x, y, kHigh - y});
    if (x < kNear) in = std::min(in, x - 0.012f - 0.006f * fbm(y * 30, 1.5f, 3, 201u));
    if (1 - x < kNear) in = std::min(in, 1 - x - 0.012f - 0.006f * fbm(y * 30, 4.5f, 3, 203u));
    if (kHigh - y < kNear) in = std::min(in, kHigh - y - 0.012f - 0.006f * fbm(x * 30, 7.5f, 3, 205u));
    if (y < kNear)
        in = std::min(in,
                      y - 0.016f - 0.018f * fbm(x * 14, 2.5f, 4, 207u) - 0.008f * noise(x * 90, 3.5f, 209u));
    return in;
}

// The fibres of the pulp: short strands at every angle, a few darker, a few lighter than the sheet.
float fibres(float x, float y) {
    static const float kCos[3] = {std::cos(0.7f), std::cos(2.6f), std::cos(4.5f)},
                       kSin[3] = {std::sin(0.7f), std::sin(2.6f), std::sin(4.5f)};
    float f = 0;
    for (int k = 0; k < 3; ++k) {
        float c = kCos[k], s = kSin[k];
        float along = x * c + y * s, across = -x * s + y * c;
        float here = smooth(0.6f, 0.75f, noise(along * 30, across * 30, 221u + unsigned(k)));
        if (here <= 0) continue;  // most of the sheet has none of this set
        float strand = ridges(along * 20, across * 140, 2, 211u + unsigned(k) * 7u, 0.05f);
        f += strand * here * (k == 1 ? -0.6f : 1.0f);
    }
    return f;
}

// A fold's crease across the sheet at `at` (y): the light from above catches its upper side and
// misses the lower; the paper is worn and greyed along it.
float crease(float x, float y, float at, unsigned seed, float& wear) {
    if (std::fabs(y - at) > 0.08f) return 0;  // nothing of it shows this far off
    float line = at + 0.004f * std::sin(x * 7 + float(seed)) + 0.002f * (fbm(x * 12, 0.5f, 2, seed) - 0.5f);
    float c = (y - line) / 0.0035f;
    wear = std::max(wear, std::exp(-sq((y - line) / 0.02f)));
    return 0.05f * c * std::exp(-c * c) - 0.05f * std::exp(-sq(c * 0.6f));
}

struct Paper {
    Rgb col;
    float alpha;
};

Paper paperAt(float x, float y, float pixel) {
    // aged writing paper, its tone uneven over the sheet and clouded where the pulp lay thicker
    Rgb tone = mix(Rgb{0.74f, 0.67f, 0.5f}, Rgb{0.64f, 0.56f, 0.4f}, fbm(x * 2.5f, y * 2.5f, 3, 231u));
    float light = 0.96f + 0.07f * (fbm(x * 28, y * 28, 2, 233u) - 0.5f) +
                  0.03f * (hash(int(x * 700), int(y * 700), 235u) - 0.5f);
    light += 0.08f * fibres(x, y);
    float wear = 0;
    light += crease(x, y, kHigh / 3, 241u, wear) + crease(x, y, kHigh * 2 / 3, 243u, wear);
    Rgb col = tone * light;
    if (wear > 0.01f)
        col = mix(col, col * Rgb{0.8f, 0.78f, 0.76f}, wear * (0.4f + 0.6f * fbm(x * 20, y * 4, 3, 245u)));
    // foxing: clouds of rust spots, and a few single dots
    float fox = smooth(0.66f, 0.8f, fbm(x * 7 + 3, y * 7, 3, 251u)) * 0.2f;
    int cx = int(std::floor(x * 14)), cy = int(std::floor(y * 14));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int gx = cx + dx, gy = cy + dy;
            if (hash(gx, gy, 253u) > 0.12f) continue;
            float px = (float(gx) + hash(gx, gy, 255u)) / 14, py = (float(gy) + hash(gx, gy, 257u)) / 14;
            float r = 0.003f + 0.007f * hash(gx, gy, 259u);
            fox = std::max(fox, 0.6f * bump(x, y, px, py, r, r));
        }
    col = mix(col, Rgb{0.42f, 0.25f, 0.1f}, fox);
    // edges browned and greyed by fingers
    float in = inside(x, y);
    float edge = in < 0.07f ? smooth(0.07f, 0.0f, in) * (0.55f + 0.45f * fbm(x * 10, y * 10, 3, 261u)) : 0.0f;
    col = mix(col, Rgb{0.45f, 0.32f, 0.16f}, edge * 0.55f);
    // the torn fringe is thinner: lighter where the light comes through
    float fringe = smooth(0.006f, 0.0f, in);
    col = mix(col, col * 1.15f, fringe);
    return {col, smooth(-pixel, pixel, in)};
}

}  // namespace

Bitmap paintNotePaper(int width) {
    const int w = std::max(8, width > 0 ? width : kWidth);
    const int h = std::max(8, int(std::lround(float(w) * kHigh)));
    Bitmap b(w, h);
    const float pixel = 1.0f / float(w);
    auto screen = [](float l) { return std::pow(clamp01(l), 1.0f / 2.2f); };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            Paper p = paperAt((float(i) + 0.5f) * pixel, (float(j) + 0.5f) * pixel, pixel);
            b.set(i, j, screen(p.col.r), screen(p.col.g), screen(p.col.b), p.alpha);
        }
    return b;
}

void registerPaperArt() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerImageGenerator("note_paper", {paintNotePaper, kWidth, int(std::lround(float(kWidth) * kHigh)),
                                              paintingDigest()});
    });
}

}  // namespace gloam
