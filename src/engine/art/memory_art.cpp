#include "engine/art/memory_art.h"

#include "engine/art/paint_kit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace gloam {

namespace {

using namespace paint;

constexpr int kWidth = 480;

struct V3 {
    float x = 0, y = 0, z = 0;
    V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator*(float s) const { return {x * s, y * s, z * s}; }
    V3 operator*(V3 o) const { return {x * o.x, y * o.y, z * o.z}; }
};
V3 normalized(V3 v) {
    float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return v * (1.0f / l);
}
V3 mix(V3 a, V3 b, float t) {
    return a + (b + a * -1.0f) * t;
}

// ---- the attic, seen from the top of the stairs: the eye at the origin looks along +z (metres) ----

constexpr float kFloor = -1.1f;                        // the boards, under the eye
constexpr float kKnee = 2.0f;                          // the low side walls at x = -kKnee and kKnee
constexpr float kKneeTop = -0.3f;                      // where the roof starts on them
constexpr float kRidge = 1.5f;                         // the ridge over the middle
constexpr float kSlope = (kRidge - kKneeTop) / kKnee;  // of the roof
constexpr float kGable = 7.0f;                         // the far wall, with the window in it
constexpr float kFocal = 1.45f;
constexpr float kWinX = 0.0f, kWinY = 0.2f, kWinW = 0.42f, kWinH = 0.38f;  // centre, half sizes
const V3 kToSun = normalized({0.22f, 0.42f, 1.0f});  // from the room out through the window

enum class Face { Floor, Wall, Roof, Gable };
struct Hit {
    Face face = Face::Gable;
    float t = 0;
    V3 p;
};

// Where a ray from the eye leaves the room (its cross-section is convex: the nearest plane ahead).
Hit trace(V3 d) {
    Hit h{Face::Gable, kGable / d.z, {}};
    auto take = [&](Face f, float t) {
        if (t > 0 && t < h.t) h.face = f, h.t = t;
    };
    if (d.y < 0) take(Face::Floor, kFloor / d.y);
    if (d.x > 0) take(Face::Wall, kKnee / d.x);
    if (d.x < 0) take(Face::Wall, -kKnee / d.x);
    if (d.y + kSlope * d.x > 0) take(Face::Roof, kRidge / (d.y + kSlope * d.x));
    if (d.y - kSlope * d.x > 0) take(Face::Roof, kRidge / (d.y - kSlope * d.x));
    h.p = d * h.t;
    return h;
}

// How much of the window a point of the gable is (soft at the frame), its cross bars left out.
float windowAt(float x, float y, float soft) {
    float pane = box(x, y, kWinX, kWinY, kWinW, kWinH, soft);
    float bars =
        std::max(box(x, y, kWinX, kWinY, 0.018f, kWinH, soft), box(x, y, kWinX, kWinY, kWinW, 0.018f, soft));
    return pane * (1 - bars);
}

// Whether the sun reaches a point of the room: back along its light to the gable, through the window.
float sunlit(V3 q) {
    float u = (kGable - q.z) / kToSun.z;
    V3 w = q + kToSun * u;
    return windowAt(w.x, w.y, 0.03f + 0.01f * u);
}

// The same, hard-edged and cheaper: for the many points of the dust along a ray.
bool inSun(V3 q) {
    float u = (kGable - q.z) / kToSun.z;
    float dx = std::fabs(q.x + kToSun.x * u - kWinX), dy = std::fabs(q.y + kToSun.y * u - kWinY);
    return dx < kWinW && dy < kWinH && dx > 0.018f && dy > 0.018f;
}

// Lia's drawings on the boards before her: (x0, x1, z0, z1).
constexpr float kSheets[][4] = {
    {-1.0f, -0.7f, 2.85f, 3.1f}, {-0.45f, -0.15f, 3.12f, 3.36f}, {-1.25f, -0.97f, 3.3f, 3.5f}};

V3 surface(const Hit& h) {
    const V3 p = h.p;
    switch (h.face) {
        case Face::Floor: {
            const float w = 0.17f;
            int board = int(std::floor((p.x + 10) / w));
            float across = fract((p.x + 10) / w);
            float tone = 0.72f + 0.28f * hash(board, 7, 11u);
            float grain = noise(p.x * 38.0f, p.z * 2.2f + float(board) * 3.1f, 5u);
            float groove = smooth(0.0f, 0.07f, across) * smooth(1.0f, 0.93f, across);
            V3 wood = V3{0.55f, 0.38f, 0.24f} * (tone * (0.78f + 0.32f * grain) * (0.5f + 0.5f * groove));
            for (auto& s : kSheets) {
                float on = box(p.x, p.z, (s[0] + s[1]) / 2, (s[2] + s[3]) / 2, (s[1] - s[0]) / 2,
                               (s[3] - s[2]) / 2, 0.006f);
                if (on <= 0) continue;
                // crayon: loops of a darker colour over the paper
                float lines = smooth(0.62f, 0.7f, noise(p.x * 60.0f, p.z * 60.0f, 9u)) *
                              (1 - smooth(0.7f, 0.8f, noise(p.x * 60.0f, p.z * 60.0f, 9u)));
                V3 paper = mix(V3{0.92f, 0.9f, 0.84f}, V3{0.2f, 0.16f, 0.18f}, lines * 0.8f);
                wood = mix(wood, paper, on);
            }
            return wood;
        }
        case Face::Wall: {
            int plank = int(std::floor((p.y + 10) / 0.2f));
            float along = fract((p.y + 10) / 0.2f);
            float tone = 0.7f + 0.3f * hash(plank, int(p.x > 0), 13u);
            return V3{0.5f, 0.36f, 0.24f} * (tone * (0.6f + 0.4f * smooth(0.0f, 0.1f, along)));
        }
        case Face::Roof: {
            float rafter = fract(p.z / 0.85f);
            float dark = smooth(0.0f, 0.02f, rafter) * smooth(0.16f, 0.14f, rafter);
            float grain = noise(p.z * 3.0f, p.y * 30.0f, 17u);
            return V3{0.44f, 0.31f, 0.21f} * ((0.75f + 0.3f * grain) * (1 - 0.45f * dark));
        }
        case Face::Gable:
        default: {
            int plank = int(std::floor((p.x + 10) / 0.22f));
            float across = fract((p.x + 10) / 0.22f);
            float tone = 0.7f + 0.3f * hash(plank, 3, 19u);
            return V3{0.5f, 0.35f, 0.23f} * (tone * (0.65f + 0.35f * smooth(0.0f, 0.08f, across)));
        }
    }
}

// The light on a point of the room: a warm bounce that grows toward the window, and the sun's patch.
float lightAt(const Hit& h) {
    float bounce = 0.22f + 0.5f * std::exp(-(kGable - h.p.z) * 0.28f);
    float facing = h.face == Face::Floor ? kToSun.y : h.face == Face::Roof ? 0.0f : 0.25f;
    return bounce + 2.2f * facing * sunlit(h.p);
}

// Screen place of a point of the room.
void project(V3 w, float& sx, float& sy) {
    sx = w.x / w.z * kFocal;
    sy = w.y / w.z * kFocal;
}

// Lia, sitting on the boards with her back to us, drawing; in her own metres (u right, v up).
float liaAt(float u, float v) {
    const float soft = 0.015f;
    float m = ellipse(u, v, 0.0f, 0.07f, 0.29f, 0.09f, soft);            // her skirt spread on the floor
    m = std::max(m, ellipse(u, v, 0.0f, 0.27f, 0.16f, 0.2f, soft));      // her back
    m = std::max(m, box(u, v, 0.0f, 0.43f, 0.13f, 0.05f, 0.04f));        // her shoulders
    m = std::max(m, ellipse(u, v, -0.18f, 0.22f, 0.045f, 0.12f, soft));  // an arm down to the paper
    m = std::max(m, ellipse(u, v, -0.02f, 0.59f, 0.095f, 0.11f, soft));  // her head, bowed to the paper
    m = std::max(m, box(u, v, 0.01f, 0.47f, 0.085f, 0.1f, 0.03f));       // her hair down her back
    m = std::max(m, ellipse(u, v, -0.1f, 0.46f, 0.028f, 0.08f, soft));   // her plaits
    m = std::max(m, ellipse(u, v, 0.12f, 0.46f, 0.028f, 0.08f, soft));
    return m;
}

// The tall man with the hat, his head bowed under the roof.
float hatManAt(float u, float v) {
    const float soft = 0.03f;
    float taper = 0.19f - 0.03f * smooth(0.2f, 1.6f, v);
    float m = box(u, v, 0.0f, 0.85f, taper, 0.85f, soft);
    m = std::max(m, ellipse(u, v, 0.02f, 1.76f, 0.1f, 0.12f, soft));
    m = std::max(m, ellipse(u, v, 0.03f, 1.85f, 0.28f, 0.025f, soft));  // the brim
    m = std::max(m, box(u, v, 0.03f, 1.94f, 0.12f, 0.09f, soft));       // the crown
    return m;
}

struct Figure {
    V3 foot;  // where it stands on the boards
    float (*mask)(float u, float v);
    V3 color;
    float opacity;
};
const Figure kFigures[] = {
    {{-0.5f, kFloor, 2.7f}, liaAt, {0.13f, 0.09f, 0.08f}, 0.94f},
    {{0.56f, kFloor, 6.55f}, hatManAt, {0.05f, 0.045f, 0.045f}, 0.45f},  // hardly there
};

V3 paintPixel(float x, float y, float aspect, int px, int py) {
    const V3 d{x, y, kFocal};
    const Hit h = trace(d);
    V3 c = surface(h) * lightAt(h);
    if (h.face == Face::Gable) {
        float win = windowAt(h.p.x, h.p.y, 0.012f);
        c = mix(c, V3{1.0f, 0.97f, 0.9f} * 2.6f, win);
    }
    for (const Figure& f : kFigures) {
        float sx, sy;
        project(f.foot, sx, sy);
        const float metres = f.foot.z / kFocal;  // per unit of the screen at its depth
        const float u = (x - sx) * metres, v = (y - sy) * metres;
        float m = f.mask(u, v);
        // backlit: a rim of light on the side toward the window
        float rim = std::max(0.0f, m - f.mask(u + 0.012f, v + 0.01f));
        c = mix(c, f.color, m * f.opacity) + V3{1.0f, 0.85f, 0.6f} * (0.9f * rim * f.opacity);
    }
    // the sun hanging in the dust along the ray, and specks of dust in it
    const int steps = 16;
    const float jitter = hash(px, py, 41u);  // the steps fall elsewhere on each pixel: grain, not bands
    float shaft = 0;
    for (int i = 0; i < steps; ++i) {
        float t = h.t * (float(i) + jitter) / float(steps);
        if (t < 0.6f) continue;
        shaft += inSun(d * t) ? 1.0f : 0.0f;
    }
    shaft = shaft / float(steps) * std::min(h.t / kGable, 1.0f);
    c = c + V3{1.0f, 0.9f, 0.74f} * (1.8f * shaft);
    int cx = px / 3, cy = py / 3;
    if (shaft > 0.05f && hash(cx, cy, 23u) > 0.985f) c = c + V3{1, 0.95f, 0.85f} * (2.5f * shaft);
    // the glare of the window
    float wx, wy;
    project({kWinX, kWinY, kGable}, wx, wy);
    float glare =
        std::exp(-(sq(x - wx) + sq(y - wy)) / 0.05f) + 0.35f * std::exp(-(sq(x - wx) + sq(y - wy)) / 0.6f);
    c = c + V3{1.0f, 0.94f, 0.82f} * (0.55f * glare);

    // ---- as a memory keeps it: faded, warm, soft at the edges, grainy, scratched ----
    float lum = 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
    c = mix(V3{lum, lum, lum}, c, 0.35f) * V3{1.06f, 0.97f, 0.8f};
    c = {1 - std::exp(-1.5f * c.x), 1 - std::exp(-1.5f * c.y), 1 - std::exp(-1.5f * c.z)};
    c = V3{0.16f, 0.15f, 0.13f} + c * 0.82f;
    float r = std::sqrt(sq(x / aspect) + sq(y));
    c = mix(c, V3{0.95f, 0.92f, 0.84f}, 0.8f * smooth(0.75f, 1.4f, r));
    float leak = std::exp(-(sq(x + aspect) + sq(y - 1)) / 0.5f);
    c = c + V3{0.22f, 0.1f, 0.02f} * leak;
    for (int s = 0; s < 3; ++s) {
        float at = (hash(s, 1, 29u) * 2 - 1) * aspect;
        float width = 0.0025f;
        float line =
            smooth(width, 0.0f, std::fabs(x - at)) * smooth(0.35f, 0.6f, noise(y * 6.0f, float(s), 31u));
        c = c + V3{1, 1, 1} * (0.09f * line);
    }
    float grain = (hash(px, py, 37u) - 0.5f) * 0.085f;
    return c + V3{grain, grain, grain};
}

}  // namespace

Bitmap paintAtticMemory(int width) {
    const int w = width > 0 ? width : kWidth;
    const int h = std::max(1, w * 9 / 16);
    Bitmap b(w, h);
    const float aspect = float(w) / float(h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            float x = ((float(i) + 0.5f) / float(w) * 2 - 1) * aspect;
            float y = 1 - (float(j) + 0.5f) / float(h) * 2;
            V3 c = paintPixel(x, y, aspect, i, j);
            b.set(i, j, c.x, c.y, c.z, 1.0f);
        }
    return b;
}

void registerMemoryArt() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerImageGenerator("flashback_attic",
                               {paintAtticMemory, kWidth, kWidth * 9 / 16, paintingDigest()});
    });
}

}  // namespace gloam
