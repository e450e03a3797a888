#include "engine/art/scare_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include "engine/art/paint_kit.h"
#include "engine/core/images.h"

namespace gloam {

namespace {

using namespace paint;

// Coordinates have y up, x in -aspect..aspect, y in -1..1.

// Distance from p to the segment a-b.
[[maybe_unused]] float segment(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy + 1e-9f), 0.0f, 1.0f);
    return std::sqrt(sq(wx - vx * t) + sq(wy - vy * t));
}

// Lambert and a little specular light on a height field h, lit from direction (lx, ly, lz)
// (pointing at the light; z toward the viewer).
struct Shade {
    float diffuse, specular;
};
template <class H>
Shade shade(H&& h, float x, float y, float lx, float ly, float lz, float relief, float shininess = 24.0f) {
    const float e = 0.004f;
    float dx = (h(x + e, y) - h(x - e, y)) / (2 * e) * relief;
    float dy = (h(x, y + e) - h(x, y - e)) / (2 * e) * relief;
    float nx = -dx, ny = -dy, nz = 1.0f;
    float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= nl, ny /= nl, nz /= nl;
    float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ll, ly /= ll, lz /= ll;
    float d = std::max(0.0f, nx * lx + ny * ly + nz * lz);
    // half vector toward a viewer straight ahead
    float hx = lx, hy = ly, hz = lz + 1.0f;
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    float s = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), shininess);
    return {d, s};
}

// A picture of w x h in linear light, painted by f(x, y) over the -aspect..aspect, -1..1 frame.
struct Canvas {
    int w, h;
    std::vector<Rgb> px;
};

template <class F>
Canvas render(int w, int h, F&& f) {
    Canvas c{w, h, std::vector<Rgb>(size_t(w) * size_t(h))};
    float aspect = float(w) / float(h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            float x = ((float(i) + 0.5f) / float(w) * 2 - 1) * aspect;
            float y = 1 - (float(j) + 0.5f) / float(h) * 2;
            c.px[size_t(j) * size_t(w) + size_t(i)] = f(x, y);
        }
    return c;
}

// The camcorder's look over a still, at w x h (the still itself may be painted smaller and is
// spread over it): colour fringes toward the edges, a heavy vignette, a couple of torn scan lines,
// grain, and the tone curve to the screen.
Bitmap camcorder(const Canvas& c, int w, int h, unsigned seed, float vignette = 0.85f) {
    Bitmap out(w, h);
    float aspect = float(w) / float(h);
    auto texel = [&](int i, int j) -> const Rgb& {
        i = std::clamp(i, 0, c.w - 1);
        j = std::clamp(j, 0, c.h - 1);
        return c.px[size_t(j) * size_t(c.w) + size_t(i)];
    };
    // the still at a point given in output pixels, spread smoothly
    const float sx = float(c.w) / float(w), sy = float(c.h) / float(h);
    auto sample = [&](float px, float py) {
        float fx = (px + 0.5f) * sx - 0.5f, fy = (py + 0.5f) * sy - 0.5f;
        int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        float tx = fx - float(x0), ty = fy - float(y0);
        Rgb top = mix(texel(x0, y0), texel(x0 + 1, y0), tx);
        Rgb bottom = mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), tx);
        return mix(top, bottom, ty);
    };
    // the screen's tone curve with a soft shoulder, as a table indexed by the square root of the
    // light, so that the darks (most of every still) keep their fine steps
    static const std::vector<float> curve = [] {
        std::vector<float> t(4096);
        for (size_t k = 0; k < t.size(); ++k) {
            float u = float(k) / float(t.size() - 1);
            float l = u * u * 8.0f;
            l = l / (1.0f + l * 0.35f);
            t[k] = std::pow(clamp01(l), 1.0f / 2.2f);
        }
        return t;
    }();
    auto screen = [&](float l) {
        float u = std::sqrt(std::clamp(l, 0.0f, 8.0f) / 8.0f) * float(curve.size() - 1);
        size_t k = std::min(size_t(u), curve.size() - 2);
        return mix(curve[k], curve[k + 1], u - float(k));
    };
    // two torn bands, where the tape slipped
    int band1 = int(hash(1, 2, seed) * float(h)), band2 = int(hash(3, 4, seed) * float(h));
    int bandH = std::max(2, h / 60);
    for (int j = 0; j < h; ++j) {
        float shift = 0;
        if (std::abs(j - band1) < bandH) shift = float(w) * 0.02f;
        if (std::abs(j - band2) < bandH / 2 + 1) shift = -float(w) * 0.012f;
        float scan = 0.93f + 0.07f * std::sin(float(j) * 3.14159f * 0.9f);
        for (int i = 0; i < w; ++i) {
            float x = ((float(i) + 0.5f) / float(w) * 2 - 1) * aspect;
            float y = 1 - (float(j) + 0.5f) / float(h) * 2;
            float r2 = (x * x) / (aspect * aspect) + y * y;
            float fringe = r2 * float(w) * 0.004f;
            float si = float(i) + shift, fj = float(j);
            Rgb v{sample(si + fringe, fj).r, sample(si, fj).g, sample(si - fringe, fj).b};
            float vig = std::max(0.0f, 1.0f - vignette * std::pow(r2 * 0.55f, 1.1f));
            v = v * (vig * scan);
            // grain on the screen's values, stronger in the mid tones than in the blacks
            float grain =
                (hash(i, j, seed + 7u) - 0.5f) * 0.07f + (hash(i / 2, j / 2, seed + 9u) - 0.5f) * 0.03f;
            auto tone = [&](float l) {
                float s = screen(l);
                return clamp01(s + grain * (0.25f + s) + 0.006f);
            };
            out.set(i, j, tone(v.r), tone(v.g), tone(v.b), 1.0f);
        }
    }
    return out;
}

// Stills are painted at half the size asked (they are soft, and the grain is added at full size).
int paintSize(int n) {
    return std::max(4, n / 2);
}

int heightFor(int width) {
    return std::max(4, width * 9 / 16);
}

// ---- 1: the screaming face, lit from below ----

Bitmap scareScream(int w) {
    int h = heightFor(w);
    auto headRx = [](float y) { return 0.6f - 0.2f * smooth(0.0f, -0.95f, y); };
    auto height = [&](float x, float y) {
        float rx = headRx(y);
        float e = sq(x / rx) + sq((y - 0.02f) / 0.98f);
        float hgt = std::sqrt(std::max(0.0f, 1 - e)) * 0.55f;
        for (float s : {-1.0f, 1.0f}) {
            hgt -= 0.3f * bump(x, y, s * 0.24f, 0.2f, 0.1f, 0.085f);      // sockets
            hgt += 0.04f * bump(x, y, s * 0.24f, 0.33f, 0.14f, 0.04f);    // brow
            hgt += 0.06f * bump(x, y, s * 0.34f, 0.0f, 0.1f, 0.07f);      // cheekbones
            hgt -= 0.12f * bump(x, y, s * 0.3f, -0.3f, 0.1f, 0.18f);      // hollow cheeks
            hgt -= 0.08f * bump(x, y, s * 0.05f, -0.13f, 0.025f, 0.02f);  // nostrils
        }
        hgt += 0.12f * bump(x, y, 0, 0.02f, 0.045f, 0.17f);  // nose
        hgt += 0.06f * bump(x, y, 0, -0.1f, 0.06f, 0.04f);
        hgt -= 0.45f * ellipse(x, y, 0.01f, -0.52f, 0.14f, 0.3f, 0.05f);  // the mouth, stretched open
        hgt += (fbm(x * 18, y * 18, 3, 11u) - 0.5f) * 0.012f;
        return hgt;
    };
    Canvas c = render(paintSize(w), paintSize(h), [&](float x, float y) {
        float rx = headRx(y);
        float inside = 1.0f - smooth(0.96f, 1.02f, std::sqrt(sq(x / rx) + sq((y - 0.02f) / 0.98f)));
        Rgb back = Rgb{0.01f, 0.012f, 0.012f} * (0.5f + fbm(x * 3, y * 3, 3, 3u));
        if (inside <= 0) return back;
        Rgb skin{0.62f, 0.64f, 0.58f};
        float blot = fbm(x * 5, y * 5, 4, 5u);
        skin = mix(skin, Rgb{0.42f, 0.46f, 0.38f}, smooth(0.45f, 0.8f, blot) * 0.7f);
        float vein = ridges(x * 6 + 3, y * 6, 4, 21u, 0.02f) * (1 - smooth(0.0f, 0.5f, std::fabs(x) - 0.15f));
        skin = mix(skin, Rgb{0.22f, 0.12f, 0.25f}, vein * 0.6f);
        Shade sh = shade(height, x, y, 0.2f, -0.8f, 0.6f, 1.6f);
        float flash = std::exp(-sq(x * 0.9f) - sq((y + 0.65f) * 1.1f));
        Rgb col = skin * (0.04f + sh.diffuse * 1.3f * flash) +
                  Rgb{0.5f, 0.5f, 0.45f} * (sh.specular * 0.25f * flash);
        for (float s : {-1.0f, 1.0f}) {  // black sockets with a pin of light in each
            float socket = ellipse(x, y, s * 0.24f, 0.19f, 0.1f, 0.075f, 0.04f);
            col = mix(col, Rgb{0.0f, 0.0f, 0.0f}, socket);
            float pin = bump(x, y, s * 0.23f, 0.18f, 0.012f, 0.012f);
            col = col + Rgb{0.9f, 0.85f, 0.7f} * pin;
        }
        float mouth = ellipse(x, y, 0.01f, -0.52f, 0.12f, 0.27f, 0.02f);
        if (mouth > 0) {  // the void, and broken teeth along its top
            float top = -0.52f + 0.27f * std::sqrt(std::max(0.0f, 1 - sq((x - 0.01f) / 0.12f)));
            float tooth = 0.05f + 0.04f * hash(int((x + 1) * 30), 0, 3u);
            float edge = std::fabs(fract((x + 1) * 15) - 0.5f) * 2;
            bool isTooth = y > top - tooth * (1 - edge * 0.9f);
            Rgb inner = Rgb{0.08f, 0.0f, 0.0f} * smooth(0.0f, 0.2f, std::fabs(y + 0.52f) - 0.05f);
            if (isTooth) inner = Rgb{0.45f, 0.4f, 0.28f} * (0.3f + 0.7f * flash);
            col = mix(col, inner, mouth);
        }
        col = mix(back, col, inside);
        // lank hair over the crown and down both sides
        float rxh = headRx(y);
        float side = smooth(0.55f, 0.95f, std::fabs(x) / rxh) * smooth(-0.6f, 0.3f, y);
        float crown = smooth(0.55f, 0.8f, y + 0.15f * sq(x / 0.6f));
        float strands = fbm((x + (fbm(x, y * 2, 2, 13u) - 0.5f) * 0.2f) * 60, y * 1.5f, 3, 15u);
        float hair = clamp01(std::max(side, crown) * (0.7f + 0.6f * strands)) *
                     smooth(1.15f, 0.9f, std::fabs(x) / rxh);
        Rgb hairCol = Rgb{0.006f, 0.006f, 0.007f} + Rgb{0.03f, 0.03f, 0.03f} * (strands * strands * strands);
        return mix(col, hairCol, hair);
    });
    return camcorder(c, w, h, 101u);
}

// ---- 2: eyes and a grin in the dark ----

Bitmap scareGrin(int w) {
    int h = heightFor(w);
    Canvas c = render(paintSize(w), paintSize(h), [&](float x, float y) {
        float dark = fbm(x * 2.5f, y * 2.5f, 4, 41u);
        Rgb col = Rgb{0.008f, 0.01f, 0.012f} * (0.4f + dark);
        // the face, barely there
        float face = ellipse(x, y, 0, 0.0f, 0.75f, 0.95f, 0.3f);
        col = col + Rgb{0.03f, 0.032f, 0.03f} * face * fbm(x * 8, y * 8, 3, 43u);
        float glow = 0;
        for (float s : {-1.0f, 1.0f}) {
            float ex = s * 0.26f, ey = 0.18f;
            float u = (x - ex) / 0.16f, v = (y - ey) / 0.075f;
            // almond: tilted up at the outer corners
            v -= s * u * 0.35f;
            float lid = std::fabs(v) - (1 - u * u);
            float eye = 1.0f - smooth(-0.08f, 0.02f, lid);
            if (eye > 0) {
                Rgb sclera{0.85f, 0.8f, 0.62f};
                float vein = ridges(x * 30 + s * 7, y * 30, 3, 45u, 0.03f);
                sclera = mix(sclera, Rgb{0.6f, 0.05f, 0.04f}, vein * smooth(0.1f, 0.9f, std::fabs(u)) * 0.9f);
                sclera = sclera * (1 - 0.6f * smooth(0.3f, 1.0f, std::fabs(u)));
                float r = std::sqrt(sq(x - ex * 0.96f) + sq(y - ey));
                Rgb iris = mix(Rgb{0.2f, 0.12f, 0.02f}, Rgb{0.55f, 0.4f, 0.05f}, fbm(x * 60, y * 60, 2, 46u));
                Rgb e2 = r < 0.04f ? (r < 0.012f ? Rgb{0, 0, 0} : iris) : sclera;
                col = mix(col, e2, eye);
            }
            glow += std::exp(-(sq(u) + sq(v * 0.5f)) * 1.2f);
        }
        col = col + Rgb{0.25f, 0.22f, 0.12f} * (glow * 0.18f);
        // the grin: a crescent that climbs toward the cheeks, packed with teeth
        float my = -0.4f + 0.3f * x * x;
        float span = 0.8f;
        float half = 0.13f * std::pow(std::max(0.0f, 1 - sq(x / span)), 0.7f);
        if (std::fabs(x) < span && half > 0 && std::fabs(y - my) < half) {
            float t = (y - my) / half;  // -1 at the lower lip, 1 at the upper
            float cell = (x + 1) * 11;
            int idx = int(std::floor(cell));
            float within = fract(cell);
            float across = std::fabs(within - 0.5f) * 2;  // 0 in a tooth's middle, 1 between teeth
            float fromUpper = (1 - t) * 0.5f, fromLower = (1 + t) * 0.5f;
            float upLen = 0.5f + 0.25f * hash(idx, 1, 47u), lowLen = 0.38f + 0.2f * hash(idx, 2, 47u);
            bool upper = fromUpper < upLen * std::pow(1 - across, 0.7f);
            // the lower teeth sit between the upper ones
            float cell2 = fract(cell + 0.5f);
            float across2 = std::fabs(cell2 - 0.5f) * 2;
            bool lower = fromLower < lowLen * std::pow(1 - across2, 0.7f);
            Rgb inside = Rgb{0.04f, 0.0f, 0.0f} * (1 - std::fabs(t));
            float fade = 1 - std::fabs(x) / span;
            Rgb toothCol = Rgb{0.75f, 0.7f, 0.52f} * (0.25f + 0.75f * fade);
            if (upper || lower) {
                float a = upper ? across : across2;
                float dirt = hash(idx, upper ? 3 : 4, 47u);
                inside = toothCol * (0.55f + 0.45f * std::sqrt(std::max(0.0f, 1 - a * a))) *
                         (0.75f + 0.25f * dirt);
                // darker toward the gums
                float root = upper ? fromUpper : fromLower;
                inside = inside * (0.6f + 0.4f * smooth(0.0f, 0.25f, root));
            }
            float lip = smooth(0.85f, 1.0f, std::fabs(t));
            col = mix(inside, col, lip);
        }
        col = col + Rgb{0.1f, 0.09f, 0.05f} * (0.2f * std::exp(-sq(x * 1.5f) - sq((y + 0.38f) * 6)));
        return col;
    });
    return camcorder(c, w, h, 102u, 0.7f);
}

// ---- 3: a girl behind her hair, one eye showing ----

Bitmap scareHair(int w) {
    int h = heightFor(w);
    auto height = [&](float x, float y) {
        float e = sq((x - 0.04f) / 0.55f) + sq((y + 0.05f) / 0.9f);
        float hgt = std::sqrt(std::max(0.0f, 1 - e)) * 0.5f;
        hgt -= 0.15f * bump(x, y, 0.2f, 0.2f, 0.12f, 0.08f);
        hgt += 0.08f * bump(x, y, 0.04f, -0.02f, 0.04f, 0.16f);
        hgt += (fbm(x * 20, y * 20, 2, 61u) - 0.5f) * 0.015f;
        return hgt;
    };
    Canvas c = render(paintSize(w), paintSize(h), [&](float x, float y) {
        Rgb col{0.005f, 0.005f, 0.006f};
        float face = ellipse(x, y, 0.04f, -0.05f, 0.55f, 0.9f, 0.05f);
        if (face > 0) {
            Rgb skin = mix(Rgb{0.7f, 0.71f, 0.68f}, Rgb{0.5f, 0.52f, 0.52f}, fbm(x * 6, y * 6, 3, 63u));
            Shade sh = shade(height, x, y, -0.5f, 0.6f, 0.7f, 1.4f);
            Rgb f = skin * (0.05f + sh.diffuse * 0.9f);
            // the eye: wide open, the iris high and small
            float u = (x - 0.2f) / 0.1f, v = (y - 0.19f) / 0.055f;
            float eye = 1.0f - smooth(-0.1f, 0.05f, std::fabs(v) - (1 - u * u));
            if (eye > 0) {
                Rgb sclera = mix(Rgb{0.82f, 0.8f, 0.74f}, Rgb{0.55f, 0.1f, 0.1f},
                                 ridges(x * 40, y * 40, 3, 65u, 0.04f) * smooth(0.2f, 1.0f, std::fabs(u)));
                float r = std::sqrt(sq(x - 0.19f) + sq(y - 0.2f));
                Rgb e2 = r < 0.026f ? (r < 0.01f ? Rgb{0, 0, 0} : Rgb{0.12f, 0.1f, 0.08f}) : sclera;
                f = mix(f, e2 * (0.6f + 0.4f * (1 - std::fabs(u))), eye);
            }
            // dark under the eye, lips parted in the gap
            f = f * (1 - 0.35f * bump(x, y, 0.2f, 0.1f, 0.1f, 0.03f));
            float lips = ellipse(x, y, 0.14f, -0.5f, 0.08f, 0.012f, 0.01f);
            f = mix(f, Rgb{0.02f, 0.005f, 0.005f}, lips);
            col = mix(col, f, face);
        }
        // hair: strands falling from the crown, parted just enough for one eye
        float gapCentre = 0.18f + 0.05f * std::sin(y * 3.0f) + (fbm(0.5f, y * 4, 3, 67u) - 0.5f) * 0.08f;
        float gapWidth = 0.09f + 0.06f * smooth(0.45f, 0.0f, std::fabs(y - 0.1f));
        float warp = (fbm(x * 1.5f, y * 0.8f, 3, 69u) - 0.5f) * 0.12f;
        float strands = fbm((x + warp) * 120, y * 0.7f, 3, 71u);
        float density = smooth(gapWidth, gapWidth + 0.06f, std::fabs(x - gapCentre));
        float crown = smooth(1.2f, 0.6f, std::sqrt(sq(x * 0.8f) + sq(y - 1.2f)));
        density = std::max(density, crown);
        density *= smooth(1.4f, 0.9f, std::fabs(x));  // the hair frames the face, the dark beyond
        float hair = clamp01(density * (0.75f + strands * 0.6f));
        // a few loose strands across the gap
        float loose =
            smooth(0.012f, 0.0f, std::fabs(x - gapCentre - 0.04f * std::sin(y * 7 + 1.0f) + 0.02f)) *
            smooth(-0.9f, 0.0f, y) * 0.9f;
        hair = std::max(hair, loose);
        Rgb hairCol =
            Rgb{0.006f, 0.006f, 0.008f} + Rgb{0.035f, 0.035f, 0.04f} * (strands * strands * strands);
        col = mix(col, hairCol, hair);
        return col;
    });
    return camcorder(c, w, h, 103u);
}

// ---- 4: a round maw with rings of hooked teeth, filling the screen ----

Bitmap scareMouth(int w) {
    int h = heightFor(w);
    struct Ring {
        float radius, length;
        int count;
        float turn;
    };
    const Ring rings[] = {{0.98f, 0.24f, 19, 0.0f},
                          {0.76f, 0.2f, 16, 0.37f},
                          {0.57f, 0.16f, 13, 0.11f},
                          {0.41f, 0.12f, 10, 0.63f},
                          {0.28f, 0.09f, 7, 0.29f}};
    auto flesh = [&](float x, float y) {
        float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
        float folds = 0.5f + 0.5f * std::sin(a * 23 + r * 5 + fbm(x * 2, y * 2, 2, 82u) * 5);
        return folds * 0.5f + fbm(x * 3, y * 3, 3, 83u) * 0.4f + fbm(x * 12, y * 12, 2, 84u) * 0.1f;
    };
    Canvas c = render(paintSize(w), paintSize(h), [&](float x, float y) {
        float wx = x / 1.05f, wy = (y + 0.02f) / 0.95f;
        wx += (fbm(x * 1.5f, y * 1.5f, 2, 81u) - 0.5f) * 0.08f;
        float r = std::sqrt(wx * wx + wy * wy);
        float ang = std::atan2(wy, wx);
        Shade sh = shade(flesh, x, y, 0.2f, 0.7f, 0.7f, 0.12f, 40.0f);
        Rgb col;
        if (r > 1.0f) {  // puckered lips, folding away into the dark
            float fold = 0.5f + 0.5f * std::sin(ang * 40 + fbm(x * 3, y * 3, 2, 85u) * 6);
            Rgb lip =
                mix(Rgb{0.22f, 0.06f, 0.05f}, Rgb{0.38f, 0.12f, 0.1f}, fold * 0.6f + 0.4f * flesh(x, y));
            float away = smooth(1.45f, 1.0f, r);
            col = lip * ((0.1f + 0.7f * sh.diffuse) * away * away) +
                  Rgb{0.3f, 0.25f, 0.25f} * (sh.specular * 0.3f * away);
        } else {
            // wet red flesh, darker toward the throat
            Rgb meat = mix(Rgb{0.22f, 0.03f, 0.04f}, Rgb{0.45f, 0.13f, 0.13f}, flesh(x, y));
            col = meat * (0.15f + 0.85f * sh.diffuse) * smooth(0.12f, 0.9f, r) +
                  Rgb{0.6f, 0.5f, 0.5f} * (sh.specular * 0.9f * smooth(0.15f, 0.6f, r));
            for (const Ring& ring : rings) {
                float depth = ring.radius - r;  // 0 at the tooth's root, growing toward its tip
                if (depth < -0.03f || depth > ring.length * 1.3f) continue;
                float cell = (ang / 6.28318f + 0.5f) * float(ring.count) + ring.turn;
                int idx = int(std::floor(cell));
                float len = ring.length * (0.8f + 0.5f * hash(idx, int(ring.count), 87u));
                float along = depth / len;  // 0 root, 1 tip
                // hooked: the tip bends sideways as it goes in
                float within = fract(cell) - 0.5f - 0.18f * along * along;
                float halfWidth = 0.3f * std::pow(1 - along, 0.8f);
                if (depth < 0) {  // the gum collar around the root
                    col = col * (0.5f + 0.5f * smooth(-0.03f, 0.0f, -depth));
                    continue;
                }
                if (along <= 1.0f && std::fabs(within) < halfWidth) {
                    float a = std::fabs(within) / std::max(halfWidth, 1e-3f);
                    float round = std::sqrt(std::max(0.0f, 1 - a * a));
                    Rgb ivory =
                        mix(Rgb{0.78f, 0.72f, 0.55f}, Rgb{0.5f, 0.4f, 0.22f}, hash(idx, 7, 89u) * 0.7f);
                    Rgb t = ivory * (0.3f + 0.7f * round) * (0.4f + 0.6f * smooth(0.0f, 0.3f, along)) *
                            (1 - 0.45f * smooth(0.6f, 1.0f, along)) * (0.4f + 0.6f * smooth(0.1f, 0.9f, r));
                    t = t + Rgb{0.5f, 0.5f, 0.45f} * (std::pow(round, 12.0f) * 0.35f * smooth(0.2f, 0.8f, r));
                    col = t;
                }
            }
            col = col * smooth(0.0f, 0.25f, r);  // the throat: nothing but black
        }
        return col;
    });
    return camcorder(c, w, h, 104u, 0.55f);
}

// ---- 5: a rotten skull of a face ----

Bitmap scareSkull(int w) {
    int h = heightFor(w);
    auto height = [&](float x, float y) {
        float rx = 0.52f - 0.16f * smooth(-0.1f, -0.8f, y);
        float e = sq(x / rx) + sq((y - 0.05f) / 0.88f);
        float hgt = std::sqrt(std::max(0.0f, 1 - e)) * 0.6f;
        for (float s : {-1.0f, 1.0f}) {
            hgt -= 0.45f * ellipse(x, y, s * 0.2f, 0.15f, 0.13f, 0.12f, 0.06f);
            hgt -= 0.1f * bump(x, y, s * 0.38f, -0.2f, 0.08f, 0.2f);
        }
        hgt -= 0.35f * ellipse(x, y, 0, -0.1f, 0.06f, 0.09f, 0.03f);  // the nose hole
        hgt += (fbm(x * 12, y * 12, 4, 111u) - 0.5f) * 0.08f;
        return hgt;
    };
    Canvas c = render(paintSize(w), paintSize(h), [&](float x, float y) {
        Rgb back = Rgb{0.006f, 0.004f, 0.004f} * (0.5f + fbm(x * 4, y * 4, 3, 113u));
        float rx = 0.52f - 0.16f * smooth(-0.1f, -0.8f, y);
        float inside = 1.0f - smooth(0.95f, 1.03f, std::sqrt(sq(x / rx) + sq((y - 0.05f) / 0.88f)));
        if (inside <= 0) return back;
        Rgb bone = mix(Rgb{0.62f, 0.57f, 0.44f}, Rgb{0.3f, 0.26f, 0.16f},
                       smooth(0.4f, 0.8f, fbm(x * 7, y * 7, 4, 115u)));
        // rags of skin left on it
        float rag = smooth(0.55f, 0.62f, fbm(x * 4 + 2, y * 4, 4, 117u));
        bone = mix(bone, Rgb{0.25f, 0.12f, 0.1f}, rag * 0.8f);
        bone = mix(bone, Rgb{0.05f, 0.03f, 0.02f}, ridges(x * 5, y * 5, 4, 119u, 0.015f));
        Shade sh = shade(height, x, y, 0.4f, 0.5f, 0.75f, 1.5f);
        float key = std::exp(-sq(x * 0.8f) - sq(y * 0.6f));
        Rgb col = bone * (0.03f + sh.diffuse * 1.1f * key);
        for (float s : {-1.0f, 1.0f}) {  // empty sockets, a red point deep inside
            col = mix(col, Rgb{0, 0, 0}, ellipse(x, y, s * 0.2f, 0.14f, 0.11f, 0.1f, 0.04f));
            col = col + Rgb{0.8f, 0.05f, 0.02f} * bump(x, y, s * 0.19f, 0.12f, 0.015f, 0.012f);
        }
        col = mix(col, Rgb{0, 0, 0}, ellipse(x, y, 0, -0.1f, 0.045f, 0.075f, 0.02f));
        // teeth: two crooked rows, some gone, the gums rotted away from their roots
        float arc = 0.3f * x * x;
        if (y - arc < -0.36f && y - arc > -0.6f && std::fabs(x) < 0.27f) {
            float ya = y - arc;
            bool upperRow = ya > -0.475f;
            float cell = (x + 0.27f) * 13.0f + (upperRow ? 0.0f : 0.4f);
            int idx = int(std::floor(cell));
            float within = fract(cell);
            float tilt = (hash(idx, upperRow ? 1 : 2, 121u) - 0.5f) * 0.3f;
            float rowY = upperRow ? (ya + 0.36f) / -0.11f : (ya + 0.6f) / 0.12f;  // 0 at the root
            float a = std::fabs(within - 0.5f + tilt * rowY) * 2;
            float len = 0.75f + 0.25f * hash(idx, upperRow ? 3 : 4, 121u);
            bool missing = hash(idx, upperRow ? 5 : 6, 121u) < 0.18f;
            float edge = 1 - std::pow(std::max(0.0f, rowY / len), 6.0f);
            Rgb t = Rgb{0.0f, 0.0f, 0.0f};
            if (!missing && rowY < len && a < 0.86f * edge) {
                float round = std::sqrt(std::max(0.0f, 1 - sq(a / 0.86f)));
                Rgb enamel =
                    mix(Rgb{0.6f, 0.55f, 0.38f}, Rgb{0.35f, 0.28f, 0.15f}, smooth(0.5f, 1.0f, rowY / len));
                t = enamel * (0.3f + 0.7f * round) * key * (0.5f + 0.5f * smooth(0.0f, 0.3f, rowY)) *
                    (1 - 0.7f * smooth(0.05f, 0.27f, std::fabs(x)));
            }
            col = mix(col, t, smooth(0.27f, 0.24f, std::fabs(x)));
        }
        return mix(back, col, inside);
    });
    return camcorder(c, w, h, 105u);
}

// ---- 6: the thing at the end of the corridor ----

Bitmap scareCorridor(int w) {
    int h = heightFor(w);
    float aspect = float(w) / float(h);
    Canvas c = render(paintSize(w), paintSize(h), [&](float x, float y) {
        // one-point perspective: the corridor is 2 wide and 2.4 high, seen from its middle
        float vx = 0.0f, vy = 0.08f;
        float dx = x - vx, dy = y - vy;
        float tWall = 1.0f / std::max(std::fabs(dx), 1e-4f);  // depth where the ray meets a wall
        float tFloor = (dy < 0 ? 1.2f : 1.2f) / std::max(std::fabs(dy), 1e-4f);
        float depth = std::min(tWall, tFloor);
        depth = std::min(depth, 14.0f);
        Rgb col;
        bool end = depth >= 14.0f;
        float fog = std::exp(-depth * 0.25f);
        float bulbZ = 3.2f;
        if (!end && tWall < tFloor) {
            float z = tWall, h2 = dy * z;
            Rgb plaster =
                mix(Rgb{0.2f, 0.19f, 0.15f}, Rgb{0.07f, 0.065f, 0.05f}, fbm(z * 2, h2 * 3, 4, 131u));
            plaster = mix(plaster, Rgb{0.03f, 0.025f, 0.02f}, ridges(z * 4, h2 * 5, 3, 132u, 0.012f) * 0.6f);
            plaster =
                mix(plaster, Rgb{0.06f, 0.05f, 0.03f}, smooth(-0.6f, -1.2f, h2) * 0.6f);  // damp at the foot
            float lit = 0.9f / (1.0f + sq(z - bulbZ) * 1.6f + sq(h2 - 1.2f) * 0.8f) + 0.01f;
            col = plaster * lit;
        } else if (!end) {
            float z = tFloor, u = dx * z;
            bool floor = dy < 0;
            Rgb surf =
                floor ? mix(Rgb{0.18f, 0.12f, 0.08f}, Rgb{0.08f, 0.05f, 0.03f},
                            fbm(u * 4, z * 1.5f, 4, 133u) + 0.3f * (fract(u * 2.5f) < 0.05f ? 1.0f : 0.0f))
                      : Rgb{0.12f, 0.12f, 0.1f} * (0.6f + 0.4f * fbm(u * 3, z, 3, 135u));
            float lit = 0.9f / (1.0f + sq(z - bulbZ) * 1.6f) + 0.01f;
            col = surf * lit;
            if (!floor) col = col + Rgb{2.0f, 1.6f, 1.0f} * bump(u, z, 0, bulbZ, 0.08f, 0.3f);  // the bulb
        }
        col = col * fog;
        // the figure: tall and starved, arms to its knees, its head bent too far, under the bulb
        float fz = 2.3f, s = 1.0f / fz;              // its size on the screen
        float fx = (x - vx) / s, fy = (y - vy) / s;  // in corridor units at its depth; floor at -1.2
        struct Limb {
            float ax, ay, bx, by, ra, rb;
        };
        const Limb limbs[] = {
            {0.0f, -0.1f, 0.0f, 0.62f, 0.13f, 0.17f},        // chest and belly
            {-0.08f, -0.12f, -0.11f, -0.68f, 0.06f, 0.04f},  // thighs
            {0.08f, -0.12f, 0.12f, -0.68f, 0.06f, 0.04f},
            {-0.11f, -0.68f, -0.1f, -1.2f, 0.04f, 0.03f},  // shins
            {0.12f, -0.68f, 0.13f, -1.2f, 0.04f, 0.03f},
            {-0.19f, 0.6f, -0.27f, 0.0f, 0.04f, 0.03f},  // upper arms
            {0.19f, 0.6f, 0.29f, 0.02f, 0.04f, 0.03f},
            {-0.27f, 0.0f, -0.25f, -0.72f, 0.03f, 0.022f},  // forearms
            {0.29f, 0.02f, 0.3f, -0.7f, 0.03f, 0.022f},
            {-0.25f, -0.72f, -0.27f, -0.95f, 0.012f, 0.006f},  // fingers
            {-0.25f, -0.72f, -0.22f, -0.97f, 0.012f, 0.006f},
            {-0.25f, -0.72f, -0.3f, -0.92f, 0.012f, 0.006f},
            {0.3f, -0.7f, 0.32f, -0.96f, 0.012f, 0.006f},
            {0.3f, -0.7f, 0.27f, -0.95f, 0.012f, 0.006f},
            {0.3f, -0.7f, 0.35f, -0.9f, 0.012f, 0.006f},
            {0.0f, 0.64f, 0.2f, 0.86f, 0.05f, 0.045f},  // the neck, bent aside
        };
        float body = 0, round = 0;
        for (const Limb& l : limbs) {
            float vx2 = l.bx - l.ax, vy2 = l.by - l.ay;
            float t =
                std::clamp(((fx - l.ax) * vx2 + (fy - l.ay) * vy2) / (vx2 * vx2 + vy2 * vy2), 0.0f, 1.0f);
            float d = std::sqrt(sq(fx - l.ax - vx2 * t) + sq(fy - l.ay - vy2 * t));
            float r = mix(l.ra, l.rb, t);
            float cover = smooth(r + 0.008f, r - 0.008f, d);
            if (cover > body) {
                body = cover;
                round = std::sqrt(std::max(0.0f, 1 - sq(d / r)));
            }
        }
        // ribs under the skin
        float ribs =
            std::fabs(fx) < 0.15f && fy > 0.15f && fy < 0.55f ? 0.5f + 0.5f * std::sin(fy * 60) : 0.5f;
        float head = ellipse(fx, fy, 0.3f, 0.95f, 0.13f, 0.18f, 0.01f);
        if (head > body) {
            body = head;
            round = std::sqrt(std::max(0.0f, 1 - sq((fx - 0.3f) / 0.13f) - sq((fy - 0.95f) / 0.18f)));
            ribs = 0.5f;
        }
        if (body > 0) {
            float fromBulb = 1.0f / (1.0f + sq(fy - 1.3f) * 2.5f);
            Rgb skin = mix(Rgb{0.4f, 0.4f, 0.36f}, Rgb{0.2f, 0.21f, 0.18f}, fbm(fx * 10, fy * 10, 3, 137u));
            Rgb fig = skin * ((0.08f + 1.9f * fromBulb) * (0.25f + 0.75f * round) * (0.8f + 0.4f * ribs));
            if (head > 0) {  // its face: black eyes, a long black mouth
                for (float sd : {-1.0f, 1.0f})
                    fig = mix(fig, Rgb{0, 0, 0},
                              ellipse(fx, fy, 0.3f + sd * 0.05f, 0.98f, 0.03f, 0.04f, 0.01f));
                fig = mix(fig, Rgb{0, 0, 0}, ellipse(fx, fy, 0.31f, 0.84f, 0.025f, 0.065f, 0.01f));
            }
            col = mix(col, fig, body);
        }
        (void)aspect;
        return col;
    });
    return camcorder(c, w, h, 106u, 0.75f);
}

// ---- 7: the hat man, right in front of the lens ----

// 1 inside his outline: the hat (crown and brim), the head under it, collar, shoulders and coat.
float hatManShape(float x, float y) {
    float crownHalf = 0.3f - 0.04f * (y - 0.56f);
    float crownTop = 0.9f - 0.06f * sq(x / 0.3f) - 0.03f * std::exp(-sq(x / 0.06f));
    float crown = smooth(0.01f, -0.01f, std::fabs(x) - crownHalf) * smooth(0.01f, -0.01f, y - crownTop) *
                  smooth(-0.01f, 0.01f, y - 0.5f);
    float brimY = 0.52f - 0.07f * sq(x / 0.72f);
    float brim = ellipse(x, y, 0, brimY, 0.72f, 0.055f, 0.01f) * smooth(0.73f, 0.7f, std::fabs(x));
    float head = ellipse(x, y, 0, 0.27f, 0.2f, 0.28f, 0.012f);
    float collar = smooth(0.01f, -0.01f, std::fabs(x) - (0.2f + 0.5f * smooth(0.05f, -0.25f, y))) *
                   smooth(0.01f, -0.01f, y - 0.08f);
    float shoulders = smooth(0.01f, -0.01f, y - (-0.18f - 0.28f * sq(x / 1.05f)));
    return std::max({crown, brim, head, collar, shoulders});
}

Bitmap scareHatMan(int w) {
    int h = heightFor(w);
    Canvas c = render(paintSize(w), paintSize(h), [&](float x, float y) {
        // a doorway behind him full of sick yellow light and smoke, the wall around it black
        float door = smooth(0.8f, 0.76f, std::fabs(x)) * smooth(-1.3f, -1.25f, y);
        float smoke = fbm(x * 2.5f + 1.7f, y * 1.8f, 5, 151u);
        float glowFloor = 0.5f + 0.5f * smooth(1.0f, -1.0f, y);
        Rgb light = Rgb{0.42f, 0.27f, 0.08f} * ((0.35f + 0.65f * smoke) * glowFloor);
        Rgb wall = Rgb{0.012f, 0.01f, 0.008f} * (0.5f + smoke) +
                   Rgb{0.05f, 0.03f, 0.01f} * (std::exp(-sq((std::fabs(x) - 0.8f) * 6)) * 0.5f);
        Rgb back = mix(wall, light, door);
        float shape = hatManShape(x, y);
        // ragged coat edge at the frame's sides
        shape *= smooth(1.3f, 1.15f, std::fabs(x) + (fbm(y * 6, 0.5f, 3, 153u) - 0.5f) * 0.1f);
        // the door's light spills around his outline
        const float e = 0.014f;
        float around =
            (hatManShape(x + e, y) + hatManShape(x - e, y) + hatManShape(x, y + e) + hatManShape(x, y - e)) *
            0.25f;
        float rim = shape * (1 - around) * 2.5f * door;
        Rgb figure = Rgb{0.004f, 0.0035f, 0.003f} + Rgb{0.5f, 0.32f, 0.1f} * rim;
        // coat folds catch a little of it
        figure =
            figure + Rgb{0.012f, 0.009f, 0.005f} * (fbm(x * 4, y * 10, 3, 155u) * smooth(-0.1f, -0.9f, y));
        // two points of light under the brim, and the smoke drifting in front of him
        float eyes = 0, halo = 0;
        for (float sd : {-1.0f, 1.0f}) {
            eyes += bump(x, y, sd * 0.085f, 0.3f, 0.016f, 0.009f);
            halo += bump(x, y, sd * 0.085f, 0.3f, 0.1f, 0.045f);
        }
        Rgb col = mix(back, figure, shape);
        col = col + Rgb{1.4f, 1.2f, 1.0f} * eyes + Rgb{0.3f, 0.1f, 0.05f} * (halo * 0.25f);
        col = col + Rgb{0.03f, 0.02f, 0.008f} * (smooth(0.5f, 0.9f, fbm(x * 1.5f, y * 2 + 4, 4, 157u)));
        return col;
    });
    return camcorder(c, w, h, 107u, 0.65f);
}

// ---- the figures' textures ----

// The apparition's atlas, in four columns by u: skin (0-0.25), gown (0.25-0.5), hair (0.5-0.75),
// and the soles and shadow (0.75-1). Each column is u across the part and v along it.
Bitmap samaraSkin(int n) {
    n = std::clamp(n, 16, 2048);
    Bitmap img(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float u = (float(i) + 0.5f) / float(n), v = 1 - (float(j) + 0.5f) / float(n);
            int part = std::min(3, int(u * 4));
            float pu = fract(u * 4);
            Rgb c;
            if (part == 0) {  // grey-white dead skin with veins
                c = mix(Rgb{0.72f, 0.74f, 0.72f}, Rgb{0.5f, 0.55f, 0.55f}, fbm(pu * 10, v * 10, 3, 171u));
                c = mix(c, Rgb{0.3f, 0.25f, 0.35f}, ridges(pu * 6, v * 8, 3, 173u, 0.03f) * 0.6f);
            } else if (part == 1) {  // the gown: dirty white, stained toward the hem, folds along it
                float folds = 0.8f + 0.2f * std::sin(pu * 6.2832f * 9 + fbm(pu * 4, v * 2, 2, 175u) * 4);
                c = Rgb{0.82f, 0.8f, 0.74f} * folds;
                float dirt = smooth(0.5f, 0.0f, v) * fbm(pu * 8, v * 8, 4, 177u);
                c = mix(c, Rgb{0.25f, 0.2f, 0.14f}, clamp01(dirt * 1.4f));
                float blood = smooth(0.62f, 0.7f, fbm(pu * 5 + 3, v * 3, 4, 179u)) * smooth(0.2f, 0.6f, v);
                c = mix(c, Rgb{0.3f, 0.03f, 0.02f}, blood * 0.8f);
            } else if (part == 2) {  // wet black hair, strands along v
                float strand = fbm(pu * 90, v * 3, 3, 181u);
                c = Rgb{0.015f, 0.015f, 0.02f} + Rgb{0.07f, 0.07f, 0.08f} * (strand * strand);
            } else {
                c = Rgb{0.03f, 0.025f, 0.02f} * (0.6f + 0.4f * fbm(pu * 8, v * 8, 2, 183u));
            }
            auto s = [](float l) { return std::pow(clamp01(l), 1.0f / 2.2f); };
            img.set(i, j, s(c.r), s(c.g), s(c.b), 1.0f);
        }
    return img;
}

// The hat man's coat and hat: near-black wool with a faint weave and wear. Tiles.
Bitmap hatmanCloth(int n) {
    n = std::clamp(n, 16, 2048);
    Bitmap img(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float u = (float(i) + 0.5f) / float(n), v = (float(j) + 0.5f) / float(n);
            float weave = 0.5f + 0.5f * std::sin(u * 6.2832f * 64) * std::sin(v * 6.2832f * 64);
            // wear that tiles: a sum of whole periods
            float wear = 0.5f + 0.25f * std::sin(u * 6.2832f * 3 + std::sin(v * 6.2832f * 2) * 2) +
                         0.25f * std::sin(v * 6.2832f * 5 + std::sin(u * 6.2832f * 4));
            float l = 0.025f + 0.012f * weave + 0.02f * wear;
            float s = std::pow(clamp01(l), 1.0f / 2.2f);
            img.set(i, j, s, s * 0.97f, s * 0.95f, 1.0f);
        }
    return img;
}

// Paintings are slow in debug builds and every world asks for them again: each size is painted
// once per run of the program.
ImageGenerator remembered(std::function<Bitmap(int)> paint) {
    auto cache = std::make_shared<std::map<int, Bitmap>>();
    auto mutex = std::make_shared<std::mutex>();
    return [paint = std::move(paint), cache, mutex](int size) {
        {
            std::lock_guard<std::mutex> lock(*mutex);
            auto it = cache->find(size);
            if (it != cache->end()) return it->second;
        }
        Bitmap made = paint(size);
        std::lock_guard<std::mutex> lock(*mutex);
        return cache->emplace(size, std::move(made)).first->second;
    };
}

}  // namespace

namespace {
struct Painting {
    const char* name;
    Bitmap (*paint)(int);
    int size;
};
const Painting kPaintings[] = {
    {"scare_1", scareScream, 640}, {"scare_2", scareGrin, 640},      {"scare_3", scareHair, 640},
    {"scare_4", scareMouth, 640},  {"scare_5", scareSkull, 640},     {"scare_6", scareCorridor, 640},
    {"scare_7", scareHatMan, 640}, {"samara_skin", samaraSkin, 512}, {"hatman_cloth", hatmanCloth, 256},
};
}  // namespace

const std::vector<std::string>& scareArtNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& p : kPaintings)
            n.push_back(p.name);
        return n;
    }();
    return names;
}

Bitmap paintScareArt(const std::string& name, int size) {
    for (auto& p : kPaintings)
        if (name == p.name) return p.paint(size > 0 ? size : p.size);
    return {};
}

void registerScareArt() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto& p : kPaintings)
            registerImageGenerator(p.name, remembered(p.paint), p.size);
    });
}

}  // namespace gloam
