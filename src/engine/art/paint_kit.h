// A small kit for the images the game paints by name: smooth steps, a hash, value noise and its
// octaves for grain, wood and skin, soft-edged shapes and a colour in linear light. Coordinates are
// whatever the painting uses; every function gives the same result on every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/images.h"

namespace gloam::paint {

inline float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float smooth(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float sq(float v) {
    return v * v;
}
inline float fract(float v) {
    return v - std::floor(v);
}
inline float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// A colour in linear light.
struct Rgb {
    float r = 0, g = 0, b = 0;
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
    Rgb operator*(Rgb o) const { return {r * o.r, g * o.g, b * o.b}; }
};
inline Rgb mix(Rgb a, Rgb b, float t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}

inline float hash(int x, int y, unsigned seed) {
    unsigned h = unsigned(x) * 2654435761u ^ unsigned(y) * 2246822519u ^ seed * 3266489917u;
    h = (h ^ (h >> 15)) * 2246822519u;
    h ^= h >> 13;
    return float(h & 0xffffffu) / float(0xffffff);
}
inline float noise(float x, float y, unsigned seed) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hash(x0, y0, seed), b = hash(x0 + 1, y0, seed), c = hash(x0, y0 + 1, seed),
          d = hash(x0 + 1, y0 + 1, seed);
    return mix(mix(a, b, fx), mix(c, d, fx), fy);
}
// Octaves of the noise, each twice as fine and half as strong: 0..1.
inline float fbm(float x, float y, int octaves, unsigned seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise(x, y, seed + unsigned(o) * 131u);
        norm += amp;
        amp *= 0.5f;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f - 9.7f;
    }
    return sum / norm;
}
// Thin lines (1 on them) where the octaves cross their middle: veins, cracks.
inline float ridges(float x, float y, int octaves, unsigned seed, float width) {
    return 1.0f - smooth(0.0f, width, std::fabs(fbm(x, y, octaves, seed) - 0.5f));
}
// A smooth bump, 1 at (cx, cy), with radii (rx, ry).
inline float bump(float x, float y, float cx, float cy, float rx, float ry) {
    return std::exp(-(sq((x - cx) / rx) + sq((y - cy) / ry)));
}
// 1 inside the ellipse around (cx, cy) with radii (rx, ry), soft over `soft` at its rim.
inline float ellipse(float x, float y, float cx, float cy, float rx, float ry, float soft) {
    float d = std::sqrt(sq((x - cx) / rx) + sq((y - cy) / ry));
    float s = soft / std::min(rx, ry);
    return 1.0f - smooth(1.0f - s, 1.0f + s, d);
}
// 1 inside the box |x - cx| < hx, |y - cy| < hy, soft over `soft`.
inline float box(float x, float y, float cx, float cy, float hx, float hy, float soft) {
    return smooth(-soft, soft, hx - std::fabs(x - cx)) * smooth(-soft, soft, hy - std::fabs(y - cy));
}

}  // namespace gloam::paint
