// A small kit for the images the game paints by name: smooth steps, a hash and value noise for
// grain and wood, and soft-edged shapes. Coordinates are whatever the painting uses; every function
// gives the same result on every run.
#pragma once

#include <algorithm>
#include <cmath>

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
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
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
