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

// Coordinates have y up, x in -aspect..aspect, y in -1..1; pixels (i, j) count from the top left.

struct V3 {
    float x = 0, y = 0, z = 0;
};
float dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 unit(V3 v) {
    float l = std::sqrt(dot(v, v));
    return {v.x / l, v.y / l, v.z / l};
}

// The size of a still being painted, and where its pixels fall in its coordinates.
struct Frame {
    int w, h;
    float aspect() const { return float(w) / float(h); }
    float step() const { return 2.0f / float(h); }  // a pixel's width
    float x(int i) const { return ((float(i) + 0.5f) / float(w) * 2 - 1) * aspect(); }
    float y(int j) const { return 1 - (float(j) + 0.5f) / float(h) * 2; }
};

// A picture in linear light.
struct Canvas {
    int w, h;
    std::vector<Rgb> px;
};

// Paints every pixel by paint(x, y, i, j).
template <class F>
Canvas render(const Frame& f, F&& paint) {
    Canvas c{f.w, f.h, std::vector<Rgb>(size_t(f.w) * size_t(f.h))};
    for (int j = 0; j < f.h; ++j)
        for (int i = 0; i < f.w; ++i)
            c.px[size_t(j) * size_t(f.w) + size_t(i)] = paint(f.x(i), f.y(j), i, j);
    return c;
}

// A height field over a still (toward the viewer, in the still's units), sampled once a pixel, and
// what a light does on it: the slope, the shadows the heights cast, and the dark that gathers in
// the hollows.
class Relief {
  public:
    template <class H>
    Relief(const Frame& f, H&& height, int reach) : f_(f), z_(size_t(f.w) * size_t(f.h)), around_(z_.size()) {
        for (int j = 0; j < f.h; ++j)
            for (int i = 0; i < f.w; ++i)
                z_[index(i, j)] = height(f.x(i), f.y(j));
        // the mean height over a square of 2 * reach + 1 pixels, a row and then a column at a time
        std::vector<float> rows(z_.size());
        const float n = float(2 * reach + 1);
        for (int j = 0; j < f.h; ++j)
            for (int i = 0; i < f.w; ++i) {
                float s = 0;
                for (int k = -reach; k <= reach; ++k)
                    s += at(i + k, j);
                rows[index(i, j)] = s / n;
            }
        for (int j = 0; j < f.h; ++j)
            for (int i = 0; i < f.w; ++i) {
                float s = 0;
                for (int k = -reach; k <= reach; ++k)
                    s += rows[index(i, std::clamp(j + k, 0, f.h - 1))];
                around_[index(i, j)] = s / n;
            }
    }
    float at(int i, int j) const { return z_[index(std::clamp(i, 0, f_.w - 1), std::clamp(j, 0, f_.h - 1))]; }
    V3 normal(int i, int j) const {
        float span = 2 * f_.step();
        float dx = (at(i + 1, j) - at(i - 1, j)) / span, dy = (at(i, j - 1) - at(i, j + 1)) / span;
        return unit({-dx, -dy, 1});
    }
    // How deep the point lies below the heights around it (0 on open ground).
    float hollow(int i, int j) const { return std::max(0.0f, around_[index(i, j)] - z_[index(i, j)]); }
    // 1 where nothing stands between the point and a far light along `toLight` (a unit vector),
    // falling softly to 0 in the shadow of what does.
    float open(int i, int j, V3 toLight) const {
        float across = std::sqrt(sq(toLight.x) + sq(toLight.y));
        if (across < 1e-3f) return 1;
        float dx = toLight.x / across, dy = -toLight.y / across;  // a pixel toward the light
        float rise = toLight.z / across * f_.step();              // the ray's climb over it
        float z0 = at(i, j), lit = 1;
        for (int s = 1; s <= 32; ++s) {
            float t = 1.5f * float(s);
            float above = z0 + rise * t - at(i + int(std::lround(dx * t)), j + int(std::lround(dy * t)));
            float soft = f_.step() * (0.5f + 0.12f * t);
            lit = std::min(lit, smooth(-soft, soft, above));
            if (lit <= 0) break;
        }
        return lit;
    }

  private:
    size_t index(int i, int j) const { return size_t(j) * size_t(f_.w) + size_t(i); }
    Frame f_;
    std::vector<float> z_, around_;
};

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

// The still to paint for an image of width w.
Frame stillFor(int w) {
    return {paintSize(w), paintSize(heightFor(w))};
}

// ---- a head for the faces: u across and v up in its own units, the chin at v = -1, the crown at 1 ----

struct Face {
    float jaw = 0;       // 0 shut; toward 1 the lower face stretches down and the mouth hangs open
    float grin = 0;      // the mouth pulled wide toward the ears
    float gaunt = 0.5f;  // hollow cheeks and temples
    float stare = 1;     // how wide the eyes open (1 as a face at rest)
};

constexpr float kEyeX = 0.29f, kEyeY = 0.02f, kNoseBase = -0.36f, kMouthY = -0.57f;

// The lower face, pulled down by the jaw: the head's v for a point at v.
float jawed(float v, const Face& f) {
    return v >= kNoseBase ? v : kNoseBase + (v - kNoseBase) / (1 + 0.5f * f.jaw);
}

// Half the head's width at v (of the head at rest): broad at the temples, narrowing to the jaw and chin.
float headHalfWidth(float v) {
    float w = 0.74f - 0.18f * smooth(-0.05f, -0.85f, v);
    if (v > 0) return w * std::pow(std::max(0.0f, 1 - v * v), 0.4f);
    return w * std::sqrt(std::max(0.0f, 1 - sq(sq(v))));  // the jaw rounding to the chin
}

// The mouth's opening at (u, v) of the head at rest: how much of it is open and where across it
// (-1 at the lower lip, 1 at the upper), with its half width.
struct Mouth {
    float open, across, halfWidth, top, bottom;
};
Mouth mouthAt(float u, float v, const Face& f) {
    float hw = 0.15f + 0.32f * f.grin + 0.05f * f.jaw;
    float a = std::fabs(u) / hw;
    float profile = std::pow(std::max(0.0f, 1 - a * a), 0.6f);
    float corners = 0.2f * f.grin * a * a;  // a grin climbs toward the cheeks
    float top = kMouthY + corners + (0.008f + 0.045f * f.grin + 0.05f * f.jaw) * profile;
    float bottom = kMouthY + corners - (0.008f + 0.07f * f.grin + 0.26f * f.jaw) * profile;
    float open = a < 1 ? smooth(-0.008f, 0.008f, top - v) * smooth(-0.008f, 0.008f, v - bottom) : 0;
    float across = top > bottom ? std::clamp((2 * v - top - bottom) / (top - bottom), -1.0f, 1.0f) : 0;
    return {open * smooth(1.0f, 0.9f, a), across, hw, top, bottom};
}

// The almond of an eye: 1 on the white that shows between the lids. (eu, ev) from the eye's centre.
float eyeOpening(float eu, float ev, const Face& f) {
    float a = eu / 0.115f;
    float lids = 0.048f * f.stare * std::max(0.0f, 1 - a * a);
    return smooth(0.006f, -0.006f, std::fabs(ev + 0.004f * a * a) - lids);
}

float dome(float x, float y, float rx, float ry) {
    return std::sqrt(std::max(0.0f, 1 - sq(x / rx) - sq(y / ry)));
}

// The head's height toward the viewer, 0 outside it.
float headHeight(float u, float v, const Face& f) {
    v = jawed(v, f);
    float rx = headHalfWidth(v);
    if (std::fabs(u) >= rx) return 0;
    float z = 0.5f * std::sqrt(1 - sq(u / rx)) * std::pow(std::max(0.0f, 1 - v * v), 0.25f);
    for (float s : {-1.0f, 1.0f}) {
        float eu = u - s * kEyeX, ev = v - kEyeY;
        z += 0.06f * bump(eu, ev, 0, 0.15f, 0.19f, 0.055f);                           // brow
        z -= 0.19f * bump(eu, ev, 0, 0, 0.16f, 0.1f);                                 // socket
        z += 0.09f * dome(eu, ev, 0.12f, 0.085f);                                     // eyeball
        z += 0.05f * bump(u, v, s * 0.43f, -0.15f, 0.14f, 0.08f);                     // cheekbone
        z -= (0.03f + 0.1f * f.gaunt) * bump(u, v, s * 0.41f, -0.47f, 0.12f, 0.15f);  // cheek
        z -= 0.07f * f.gaunt * bump(u, v, s * 0.64f, 0.24f, 0.1f, 0.16f);             // temple
        z += 0.04f * bump(u, v, s * 0.085f, -0.31f, 0.05f, 0.04f);                    // nostril's wing
        z -= 0.06f * bump(u, v, s * 0.045f, -0.35f, 0.022f, 0.013f);                  // nostril
        z += 0.06f * f.grin * bump(u, v, s * 0.36f, -0.36f, 0.12f, 0.1f);             // cheeks pushed up
        z -=
            0.03f * bump(u, v, s * (0.2f + 0.25f * f.grin), -0.5f, 0.03f, 0.12f) * 0.5f;  // fold to the mouth
    }
    // the nose, from between the eyes to its tip
    float along = smooth(0.08f, -0.3f, v);
    z += (0.03f + 0.12f * along) * std::exp(-sq(u / (0.07f + 0.05f * along))) * smooth(-0.4f, -0.3f, v) *
         smooth(0.2f, 0.05f, v);
    z += 0.05f * bump(u, v, 0, -0.28f, 0.075f, 0.06f);
    z += 0.03f * bump(u, v, 0, 0.13f, 0.09f, 0.07f);
    z += 0.05f * bump(u, v, 0, -0.86f, 0.16f, 0.1f);  // chin
    Mouth m = mouthAt(u, v, f);
    float rim = std::min(std::fabs(v - m.top), std::fabs(v - m.bottom));
    float lips = std::exp(-sq(rim / 0.03f)) * smooth(1.15f, 0.8f, std::fabs(u) / m.halfWidth);
    z += 0.03f * lips * (1 - m.open) - 0.25f * m.open;
    z += (fbm(u * 14, v * 14, 3, 7u) - 0.5f) * 0.012f;
    return std::max(0.0f, z);
}

// How much a point at (u, v) is of the head (soft at its outline).
float headCover(float u, float v, const Face& f) {
    float w = headHalfWidth(jawed(v, f));
    return w > 0 ? smooth(0.015f, -0.015f, std::fabs(u) - w) : 0.0f;
}

// What a face looks like, and the light on it.
struct Look {
    Face face;
    float cx, cy, size;  // where the head's centre is on the still, and half its height at rest
    V3 toLight;
    Rgb skin{0.6f, 0.58f, 0.54f};
    Rgb eyeWhite{0.75f, 0.72f, 0.64f};
    Rgb irisColour{0.18f, 0.15f, 0.12f};
    float iris = 0.04f;  // its radius; the pupil is a third of it
    float ambient = 0.03f;
    float fill = 0.2f;      // light from everywhere else the key light comes from, as a part of it
    float bruise = 0.5f;    // how dark the skin goes around the eyes
    Rgb eyeshine{0, 0, 0};  // what the pupils give back of the light, as an animal's eyes do
    float gazeX = 0, gazeY = 0;
};

float headRelief(const Look& k, float x, float y) {
    return headHeight((x - k.cx) / k.size, (y - k.cy) / k.size, k.face) * k.size;
}

// Teeth in an open mouth, the upper row from its top edge and the lower from its bottom, turning away
// along the jaw's arch toward the corners: the tooth's colour and 1 on a tooth.
struct Tooth {
    float on, shade;
};
Tooth teethAt(float u, float v, const Mouth& m, float stretch, unsigned seed) {
    float turn = std::asin(std::clamp(u / (m.halfWidth * 1.04f), -1.0f, 1.0f));  // around the arch
    float cell = turn / 1.5708f * 6.0f;
    int idx = int(std::floor(cell));
    float within = fract(cell), across = std::fabs(within - 0.5f) * 2;
    float side = std::fabs(turn) / 1.5708f;
    bool upper = v > 0.5f * (m.top + m.bottom) - 0.01f;
    float from = (upper ? m.top - v : v - m.bottom) * stretch;  // from the gum
    float length = (upper ? 0.075f : 0.06f) * (1 - 0.45f * side) * (0.8f + 0.35f * hash(idx, upper, seed));
    bool canine = idx == 2 || idx == -3;
    float tip = canine ? std::pow(across, 1.5f) * 0.9f : std::pow(across, 6.0f);
    float on =
        smooth(0.92f, 0.8f, across) * smooth(length * (1 - tip) + 0.004f, length * (1 - tip) - 0.004f, from);
    float round = std::sqrt(std::max(0.0f, 1 - across * across));
    float shade = (0.35f + 0.65f * round) * (1 - 0.75f * side) * (0.55f + 0.45f * smooth(0.0f, 0.03f, from)) *
                  (0.75f + 0.25f * hash(idx, upper + 2, seed));
    return {on, shade};
}

// A face at a pixel: its colour, and how much of the pixel it covers.
struct Painted {
    Rgb col;
    float cover;
};
Painted paintFace(const Look& k, const Relief& relief, float x, float y, int i, int j, float reach) {
    const Face& f = k.face;
    float u = (x - k.cx) / k.size, v = (y - k.cy) / k.size;
    float cover = headCover(u, v, f);
    if (cover <= 0) return {{}, 0};
    float vw = jawed(v, f);
    V3 n = relief.normal(i, j);
    float lit = (std::max(0.0f, dot(n, k.toLight)) * relief.open(i, j, k.toLight) + k.fill * n.z) * reach;
    float hollow = clamp01(relief.hollow(i, j) / k.size * 9.0f);
    // dark, sunken skin around the eyes
    float sunken = 0;
    for (float s : {-1.0f, 1.0f})
        sunken += bump(u - s * kEyeX, vw - kEyeY, 0, 0.01f, 0.2f, 0.14f);
    float skinShade = 1 - k.bruise * clamp01(sunken);
    // blotched, veined skin, the lips darker
    Rgb skin = mix(k.skin, k.skin * Rgb{0.75f, 0.78f, 0.74f}, smooth(0.4f, 0.75f, fbm(u * 5, vw * 5, 4, 5u)));
    skin = mix(skin, k.skin * Rgb{0.55f, 0.45f, 0.6f}, ridges(u * 5 + 3, vw * 5, 3, 21u, 0.015f) * 0.2f);
    Mouth m = mouthAt(u, vw, f);
    float lips = std::exp(-sq(std::min(std::fabs(vw - m.top), std::fabs(vw - m.bottom)) / 0.025f)) *
                 smooth(1.1f, 0.8f, std::fabs(u) / m.halfWidth);
    skin = mix(skin, k.skin * Rgb{0.6f, 0.42f, 0.42f}, lips * 0.7f);
    float brows = 0;
    for (float s : {-1.0f, 1.0f}) {
        float bu = u - s * kEyeX;
        brows +=
            smooth(0.02f, 0.0f,
                   std::fabs(vw - 0.125f - 0.05f * std::max(0.0f, 1 - sq(bu / 0.15f)) + 0.02f * s * bu * 0)) *
            smooth(0.17f, 0.12f, std::fabs(bu + s * 0.02f));
    }
    skin = mix(skin, skin * 0.25f, clamp01(brows) * 0.8f);
    // half-lit skin reddens a little, as light goes through it
    float shine = std::pow(std::max(0.0f, dot(n, unit({k.toLight.x, k.toLight.y, k.toLight.z + 1}))), 30.0f);
    Rgb col = skin * ((k.ambient * (1 - hollow) + lit * 1.25f) * (1 - 0.75f * hollow) * skinShade) +
              Rgb{0.05f, 0.01f, 0.0f} * (smooth(0.0f, 0.3f, lit) * smooth(0.6f, 0.3f, lit) * reach) +
              Rgb{0.25f, 0.25f, 0.22f} * (shine * reach * 0.35f);
    // the eyes
    for (float s : {-1.0f, 1.0f}) {
        float eu = u - s * kEyeX, ev = vw - kEyeY;
        float open = eyeOpening(eu, ev, f);
        if (open <= 0) continue;
        float r = std::sqrt(sq(eu - k.gazeX) + sq(ev - k.gazeY));
        float ball = dome(eu, ev, 0.13f, 0.13f);
        Rgb white = mix(k.eyeWhite, k.eyeWhite * Rgb{0.8f, 0.35f, 0.3f},
                        ridges(u * 40 + s * 7, vw * 40, 3, 45u, 0.04f) * smooth(0.03f, 0.11f, std::fabs(eu)));
        Rgb e = mix(white, k.irisColour, smooth(k.iris + 0.004f, k.iris - 0.004f, r));
        e = mix(e, Rgb{0.01f, 0.01f, 0.01f}, smooth(k.iris * 0.4f, k.iris * 0.3f, r));
        float light = (k.ambient + std::max(0.0f, dot(n, k.toLight)) * reach) * (0.35f + 0.65f * ball);
        // shadowed under the upper lid
        float lid = 0.048f * f.stare * std::max(0.0f, 1 - sq(eu / 0.115f));
        light *= 0.45f + 0.55f * smooth(lid, lid * 0.2f, ev);
        Rgb eye = e * light;
        // the glint of the light on its wet surface
        float gx = eu - k.toLight.x * 0.035f, gy = ev - k.toLight.y * 0.03f;
        eye = eye + Rgb{1.0f, 0.97f, 0.9f} *
                        (bump(gx, gy, 0, 0, 0.012f, 0.01f) * 1.6f * std::min(1.0f, reach + 0.3f));
        eye = eye + k.eyeshine * smooth(k.iris * 0.55f, k.iris * 0.2f, r);
        col = mix(col, eye, open);
    }
    // the open mouth: dark, teeth at its edges
    if (m.open > 0) {
        float deep = 1 - std::fabs(m.across);
        Rgb inside = Rgb{0.06f, 0.012f, 0.01f} * ((1 - deep) * (k.ambient + 0.4f * reach));
        // the tongue low in it, the throat black behind
        float tongue = smooth(-0.3f, -0.75f, m.across) * smooth(0.9f, 0.5f, std::fabs(u) / m.halfWidth);
        inside = mix(inside, Rgb{0.2f, 0.06f, 0.06f} * (k.ambient + 0.5f * reach) * (1 - deep * 0.5f),
                     tongue * 0.8f);
        Tooth t = teethAt(u, vw, m, 1 + 0.5f * f.jaw, 47u);
        Rgb enamel = Rgb{0.72f, 0.66f, 0.5f} * (t.shade * (k.ambient + std::max(0.0f, k.toLight.z) * reach));
        inside = mix(inside, enamel, t.on);
        col = mix(col, inside, m.open);
    }
    return {col, cover};
}

// Lank black hair that falls from a parting over the crown: how much of a point it covers (0..1) and
// how bright its strands are there (0..1). (u, v) in the head's units.
struct Hair {
    float cover, sheen;
};
Hair lankHair(float u, float v, float parting, float fall, unsigned seed) {
    float waver = (fbm(u * 1.5f, v * 0.9f, 3, seed) - 0.5f) * 0.3f;
    float strands = fbm((u + waver) * 55, v * 1.4f, 3, seed + 1);
    float fine = fbm((u + waver) * 160, v * 3.0f, 2, seed + 2);
    return {clamp01(fall * (0.7f + 0.6f * strands)), strands * 0.6f + fine * 0.4f};
}

// ---- 1: the screaming face, lit from below ----

Bitmap scareScream(int w) {
    Frame fr = stillFor(w);
    Look k;
    k.face = {0.9f, 0.0f, 0.85f, 1.3f};
    k.cx = 0, k.cy = 0.24f, k.size = 0.72f;
    k.toLight = unit({0.1f, -0.9f, 0.42f});
    k.skin = {0.62f, 0.62f, 0.56f};
    k.gazeY = 0.004f;
    k.iris = 0.032f;
    k.bruise = 0.9f;
    k.eyeWhite = {0.42f, 0.4f, 0.36f};
    auto neck = [&](float x, float y) {
        float hw = 0.19f + 0.3f * smooth(-0.8f, -1.2f, y);
        return std::fabs(x) < hw && y < k.cy ? 0.12f * std::sqrt(1 - sq(x / hw)) : 0.0f;  // behind the jaw
    };
    Relief relief(
        fr, [&](float x, float y) { return std::max(headRelief(k, x, y), neck(x, y)); }, 4);
    Canvas c = render(fr, [&](float x, float y, int i, int j) {
        // the torch held under the chin
        float reach = 0.4f * std::exp(-sq(x * 0.9f) - sq(y + 1.0f));
        Rgb col = Rgb{0.01f, 0.012f, 0.012f} * (0.4f + fbm(x * 3, y * 3, 3, 3u));
        if (float nk = neck(x, y); nk > 0) {
            V3 n = relief.normal(i, j);
            float lit = std::max(0.0f, dot(n, k.toLight)) * reach * relief.open(i, j, k.toLight);
            float under = clamp01(relief.hollow(i, j) / k.size * 12.0f);  // in the jaw's shadow
            col = k.skin * ((0.02f + lit) * 0.3f * (1 - 0.9f * under)) *
                  (0.9f + 0.2f * ridges(x * 4, y * 2, 3, 9u, 0.02f));
        }
        Painted face = paintFace(k, relief, x, y, i, j, reach);
        col = mix(col, face.col, face.cover);
        // hair parted over the crown, falling down both sides past the jaw
        float u = (x - k.cx) / k.size, v = (y - k.cy) / k.size;
        float rx = headHalfWidth(std::max(v, -0.3f));
        float sides = smooth(0.62f, 0.9f, std::fabs(u) / std::max(rx, 0.3f)) * smooth(-1.7f, -0.6f, v);
        float crown = smooth(0.5f, 0.75f, v + 0.25f * sq(u / 0.7f) - 0.05f * std::fabs(u) * 0) *
                      smooth(0.02f, -0.02f, std::fabs(u) - headHalfWidth(v) - 0.06f);
        float width = smooth(1.15f, 0.95f, std::fabs(u) - 0.15f * smooth(-0.3f, -1.6f, v));
        Hair hair = lankHair(u, v, 0, std::max(sides, crown) * width, 13u);
        Rgb strands =
            Rgb{0.004f, 0.004f, 0.005f} + Rgb{0.05f, 0.05f, 0.048f} * (hair.sheen * hair.sheen * reach);
        return mix(col, strands, hair.cover);
    });
    return camcorder(c, w, heightFor(w), 101u);
}

// ---- 2: eyes and a grin in the dark ----

Bitmap scareGrin(int w) {
    Frame fr = stillFor(w);
    Look k;
    k.face = {0.1f, 1.0f, 0.35f, 1.3f};
    k.cx = 0, k.cy = 0.1f, k.size = 0.72f;
    k.toLight = unit({0.15f, 0.5f, 0.85f});
    k.skin = {0.5f, 0.52f, 0.5f};
    k.eyeWhite = {0.8f, 0.76f, 0.6f};
    k.irisColour = {0.3f, 0.22f, 0.05f};
    k.iris = 0.036f;
    k.ambient = 0.01f;
    k.bruise = 0.75f;
    Relief relief(
        fr, [&](float x, float y) { return headRelief(k, x, y); }, 9);
    Canvas c = render(fr, [&](float x, float y, int i, int j) {
        Rgb col = Rgb{0.006f, 0.008f, 0.009f} * (0.4f + fbm(x * 2.5f, y * 2.5f, 4, 41u));
        // a weak light from above the lens: the middle of the face, the rest sinks into the dark
        float reach = 0.3f * std::exp(-(sq(x) + sq(y + 0.1f)) * 7.0f);
        Painted face = paintFace(k, relief, x, y, i, j, reach);
        col = mix(col, face.col, face.cover);
        // lank hair in a ragged fringe down to the brows and down the sides, darker than the dark
        float u = (x - k.cx) / k.size, v = (y - k.cy) / k.size;
        float edge = std::fabs(u) / std::max(headHalfWidth(std::max(v, -0.4f)), 0.3f);
        float strand = fbm(u * 40, v * 1.5f, 3, 44u);
        float fringe =
            0.62f - 0.55f * std::fabs(u) + 0.4f * sq(u) + 0.1f * (strand - 0.5f);  // parted in the middle
        float sides = smooth(0.72f, 0.9f, edge + (strand - 0.5f) * 0.2f) * smooth(-1.4f, -0.6f, v);
        float cover = std::max(smooth(fringe, fringe + 0.05f, v), sides) * smooth(1.3f, 1.05f, edge);
        Hair hair = lankHair(u, v, 0, cover, 43u);
        return mix(col, Rgb{0.003f, 0.003f, 0.004f} + Rgb{0.03f, 0.03f, 0.03f} * (sq(hair.sheen) * reach * 8),
                   hair.cover);
    });
    return camcorder(c, w, heightFor(w), 102u, 0.7f);
}

// ---- 3: a girl behind her hair, one eye showing ----

Bitmap scareHair(int w) {
    Frame fr = stillFor(w);
    Look k;
    k.face = {0.08f, 0.0f, 0.4f, 1.5f};
    k.cx = 0.02f, k.cy = 0.16f, k.size = 0.6f;
    k.toLight = unit({-0.45f, 0.4f, 0.8f});
    k.skin = {0.66f, 0.68f, 0.68f};
    k.iris = 0.03f;
    Relief relief(
        fr, [&](float x, float y) { return headRelief(k, x, y); }, 6);
    Canvas c = render(fr, [&](float x, float y, int i, int j) {
        // a bare wall behind her, lit a little from the left
        float wallLight = 0.007f + 0.008f * std::exp(-sq((x + 1.2f) * 0.7f) - sq((y - 0.4f) * 0.8f));
        Rgb col = Rgb{0.9f, 0.9f, 0.85f} * (wallLight * (0.75f + 0.5f * fbm(x * 4, y * 4, 4, 61u)));
        float u = (x - k.cx) / k.size, v = (y - k.cy) / k.size;
        float reach = 0.45f * std::exp(-sq((x + 0.3f) * 0.9f) - sq((y - 0.3f) * 0.9f));
        // her shoulders in a white gown, under the hair
        float shoulders =
            smooth(0.02f, -0.02f, v + 1.25f + 0.25f * sq(u / 1.4f)) * smooth(1.75f, 1.6f, std::fabs(u));
        Rgb gown = Rgb{0.7f, 0.68f, 0.62f} *
                   (reach * 0.5f * (0.7f + 0.3f * std::sin(u * 14 + fbm(u * 3, v, 2, 62u) * 5)));
        col = mix(col, gown, shoulders);
        Painted face = paintFace(k, relief, x, y, i, j, reach);
        col = mix(col, face.col, face.cover);
        // the hair: over the whole head and down past her shoulders, parted just enough for one eye
        float top = v > 0 ? headHalfWidth(v * 0.93f) + 0.12f : 0.86f + 0.12f * std::min(-v, 1.5f);
        float strandsEdge = (fbm(v * 3, u * 0.5f, 3, 63u) - 0.5f) * 0.12f;
        float outline = smooth(0.02f, -0.02f, std::fabs(u) - top + strandsEdge) * smooth(1.12f, 1.06f, v);
        float gapAt = kEyeX - 0.03f + 0.05f * std::sin(v * 2.6f) + (fbm(0.3f, v * 3, 3, 64u) - 0.5f) * 0.08f;
        float gapHalf =
            0.11f * smooth(0.5f, 0.2f, v) + 0.035f * smooth(-0.3f, -0.9f, v) * smooth(-1.5f, -1.0f, v);
        float strands = fbm((u + (fbm(u * 1.3f, v * 0.7f, 3, 65u) - 0.5f) * 0.3f) * 70, v * 1.2f, 3, 66u);
        float parted =
            std::max(smooth(gapHalf, gapHalf + 0.06f, std::fabs(u - gapAt) + (strands - 0.5f) * 0.04f),
                     smooth(0.4f, 0.55f, v));
        // a few loose strands across the gap
        float loose = 0;
        for (int s = 0; s < 3; ++s) {
            float sx = gapAt + (hash(s, 3, 67u) - 0.5f) * gapHalf * 1.6f +
                       0.03f * std::sin(v * (5 + float(s)) + float(s));
            loose = std::max(loose, smooth(0.008f, 0.0f, std::fabs(u - sx)) * smooth(0.45f, 0.2f, v) * 0.8f);
        }
        float hair = clamp01(outline * std::max(parted, loose) * (0.8f + 0.4f * strands));
        // a dull sheen where the hair curves over the crown toward the light
        float sheen = std::exp(-sq((v - 0.7f + 0.15f * sq(u)) / 0.12f)) * smooth(0.3f, -0.5f, u);
        Rgb hairCol =
            Rgb{0.003f, 0.003f, 0.0035f} + Rgb{0.02f, 0.02f, 0.022f} * (strands * strands * (0.3f + sheen));
        return mix(col, hairCol, hair);
    });
    return camcorder(c, w, heightFor(w), 103u);
}

// ---- 4: a face right at the lens in the night light, its jaw hanging open too far ----

Bitmap scareMouth(int w) {
    Frame fr = stillFor(w);
    Look k;
    k.face = {1.0f, 0.1f, 1.0f, 1.25f};
    k.cx = 0, k.cy = 0.28f, k.size = 0.98f;
    k.toLight = {0, 0, 1};  // the lamp beside the lens
    k.skin = {0.7f, 0.7f, 0.7f};
    k.eyeWhite = {0.55f, 0.55f, 0.55f};
    k.irisColour = {0.2f, 0.2f, 0.2f};
    k.iris = 0.042f;
    k.ambient = 0.002f;
    k.eyeshine = {1.5f, 1.5f, 1.5f};
    k.bruise = 0.7f;
    Relief relief(
        fr, [&](float x, float y) { return headRelief(k, x, y); }, 8);
    Canvas c = render(fr, [&](float x, float y, int i, int j) {
        // the lamp's light falls off with the distance: the nose nearest, the room behind far
        float near = relief.at(i, j) / k.size;
        float reach = 0.25f * (0.05f + 2.5f * near) * std::exp(-(sq(x) + sq(y - 0.1f)) * 0.8f);
        Rgb col = Rgb{0.006f, 0.006f, 0.006f} * (0.5f + fbm(x * 3, y * 3, 3, 81u));  // the room
        Painted face = paintFace(k, relief, x, y, i, j, reach);
        col = mix(col, face.col, face.cover);
        // thin wet hair plastered to the skull, the crown out of the frame
        float u = (x - k.cx) / k.size, v = (y - k.cy) / k.size;
        float edge = std::fabs(u) / std::max(headHalfWidth(std::max(v, -0.5f)), 0.3f);
        float cover = std::max(smooth(0.5f, 0.62f, v + 0.1f * sq(u / 0.6f)),
                               smooth(0.8f, 0.97f, edge) * smooth(-1.2f, -0.3f, v));
        Hair hair = lankHair(u, v, 0, cover * smooth(1.25f, 1.05f, edge), 83u);
        col = mix(col, Rgb{0.003f, 0.003f, 0.003f} + Rgb{0.02f, 0.02f, 0.02f} * (hair.sheen * near * 2),
                  hair.cover);
        // the eyes give the lamp back, and the lens blooms around them
        for (float s : {-1.0f, 1.0f})
            col = col + Rgb{0.05f, 0.05f, 0.05f} * bump(u, jawed(v, k.face), s * kEyeX, kEyeY, 0.06f, 0.05f);
        // the night light sees in green
        float l = 0.3f * col.r + 0.59f * col.g + 0.11f * col.b;
        return Rgb{0.35f, 1.0f, 0.42f} * l;
    });
    return camcorder(c, w, heightFor(w), 104u, 0.55f);
}

// ---- 5: a skull, lit from above ----

// A skull seen from the front in its own units (u across, v up; the jaw's point at v = -1): how
// much of a point it covers and its height toward the viewer.
struct Bone {
    float cover, z;
};
// The holes in it: 1 in the orbits, the nose's opening and the gaps behind the cheekbones.
float skullHoles(float u, float v) {
    float holes = 0;
    for (float s : {-1.0f, 1.0f}) {
        float ou = std::fabs(u - s * 0.25f) / 0.15f,
              ov = std::fabs(v - 0.02f + 0.03f * s * (u - s * 0.25f)) / 0.135f;
        float orbit = std::pow(std::pow(ou, 3.0f) + std::pow(ov, 3.0f), 1.0f / 3.0f);  // a rounded square
        holes = std::max(holes, smooth(1.0f, 0.85f, orbit));
        // behind the cheekbone, between the upper jaw and the lower one's branch
        holes = std::max(holes, ellipse(u, v, s * 0.47f, -0.45f, 0.07f, 0.1f, 0.03f));
    }
    // the nose's opening: a pear, narrow at the top
    float nw = 0.025f + 0.075f * smooth(-0.1f, -0.32f, v);
    float nose = smooth(0.012f, -0.012f, std::fabs(u) - nw * std::sqrt(std::max(0.0f, (v + 0.38f) / 0.28f))) *
                 smooth(-0.39f, -0.36f, v) * smooth(-0.08f, -0.11f, v);
    return std::max(holes, nose);
}
Bone skullAt(float u, float v) {
    float cranium = dome(u, v - 0.3f, 0.66f, 0.72f);
    float face = dome(u, v + 0.2f, 0.6f - 0.2f * smooth(-0.25f, -0.5f, v), 0.36f);
    float jawHalf = 0.47f - 0.12f * smooth(-0.5f, -0.8f, v) - 0.12f * smooth(-0.8f, -1.0f, v);
    float jaw = smooth(0.015f, -0.015f, std::fabs(u) - jawHalf) *
                smooth(-1.02f, -0.96f, v - 0.22f * sq(sq(u / 0.45f))) *
                smooth(-0.3f, -0.5f, v + 0.4f * smooth(0.3f, 0.45f, std::fabs(u)));
    float cover = std::max({smooth(0.0f, 0.06f, cranium), smooth(0.0f, 0.06f, face), jaw});
    float z =
        std::max({0.55f * cranium, 0.5f * face, 0.38f * jaw * std::sqrt(std::max(0.0f, 1 - sq(u / 0.55f)))});
    for (float s : {-1.0f, 1.0f}) {
        z += 0.07f * bump(u, v, s * 0.25f, 0.17f, 0.16f, 0.04f);   // the brow over the orbit
        z += 0.08f * bump(u, v, s * 0.45f, -0.18f, 0.13f, 0.07f);  // cheekbone
        z -= 0.06f * bump(u, v, s * 0.58f, 0.08f, 0.08f, 0.14f);   // temple
    }
    z += 0.05f * bump(u, v, 0, -0.08f, 0.05f, 0.06f);  // the bridge of the nose
    z += 0.04f * bump(u, v, 0, -0.86f, 0.12f, 0.08f);  // the chin
    z -= 0.3f * skullHoles(u, v);
    z += (fbm(u * 9, v * 9, 4, 111u) - 0.5f) * 0.03f;
    return {cover, std::max(0.0f, z) * cover};
}

// The teeth between the jaws: 1 on a tooth, with its shade.
Tooth skullTeeth(float u, float v) {
    float arc = v - 0.12f * sq(u / 0.3f);
    bool upper = arc > -0.575f;
    float from = upper ? -0.48f - arc : arc + 0.67f;  // from the bone it grows from
    if (from < 0 || std::fabs(u) > 0.3f) return {0, 0};
    float turn = std::asin(std::clamp(u / 0.31f, -1.0f, 1.0f));
    float cell = turn / 1.5708f * 7.0f + (upper ? 0.0f : 0.5f);
    int idx = int(std::floor(cell));
    float across = std::fabs(fract(cell) - 0.5f) * 2;
    float length = (upper ? 0.095f : 0.09f) * (0.85f + 0.2f * hash(idx, upper, 121u));
    bool missing = hash(idx, upper + 4, 121u) < 0.15f;
    float on = missing
                   ? 0
                   : smooth(0.9f, 0.78f, across) * smooth(length, length - 0.01f, from + 0.015f * sq(across));
    float side = std::fabs(turn) / 1.5708f;
    return {on, (0.4f + 0.6f * std::sqrt(1 - across * across)) * (1 - 0.7f * side) *
                    (0.5f + 0.5f * smooth(0.0f, 0.04f, from))};
}

Bitmap scareSkull(int w) {
    Frame fr = stillFor(w);
    const float cx = 0, cy = 0.04f, size = 0.84f;
    const V3 toLight = unit({-0.35f, 0.55f, 0.75f});
    Relief relief(
        fr, [&](float x, float y) { return skullAt((x - cx) / size, (y - cy) / size).z * size; }, 8);
    Canvas c = render(fr, [&](float x, float y, int i, int j) {
        Rgb back = Rgb{0.006f, 0.004f, 0.004f} * (0.5f + fbm(x * 4, y * 4, 3, 113u));
        float u = (x - cx) / size, v = (y - cy) / size;
        Bone b = skullAt(u, v);
        Tooth t = skullTeeth(u, v);
        if (b.cover <= 0 && t.on <= 0) return back;
        float reach = 0.35f * std::exp(-sq((x + 0.1f) * 1.1f) - sq((y - 0.1f) * 0.9f));
        // old bone, stained and cracked, dirt in its hollows
        Rgb bone = mix(Rgb{0.62f, 0.56f, 0.42f}, Rgb{0.34f, 0.28f, 0.18f},
                       smooth(0.4f, 0.8f, fbm(u * 6, v * 6, 4, 115u)));
        bone = mix(bone, Rgb{0.06f, 0.04f, 0.03f},
                   ridges(u * 3 + 1, v * 3, 4, 119u, 0.012f) * smooth(-0.1f, 0.3f, v));
        V3 n = relief.normal(i, j);
        float lit = std::max(0.0f, dot(n, toLight)) * relief.open(i, j, toLight) * reach;
        float hollow = clamp01(relief.hollow(i, j) / size * 8.0f);
        Rgb col = bone * ((0.004f + lit * 1.2f) * (1 - 0.8f * hollow));
        // the holes: black, a last glint deep in each orbit
        float holes = skullHoles(u, v);
        col = mix(col, Rgb{0, 0, 0}, holes * 0.92f);
        for (float s : {-1.0f, 1.0f})
            col = col + Rgb{0.5f, 0.04f, 0.02f} * (0.05f * bump(u, v, s * 0.24f, 0.0f, 0.018f, 0.015f));
        // between the jaws: the dark of the mouth, and the teeth in it
        float arc = v - 0.12f * sq(u / 0.3f);
        float gap =
            smooth(-0.69f, -0.66f, arc) * smooth(-0.46f, -0.49f, arc) * smooth(0.32f, 0.28f, std::fabs(u));
        col = mix(col, Rgb{0.002f, 0.001f, 0.001f}, gap);
        Rgb enamel = Rgb{0.66f, 0.6f, 0.44f} * (t.shade * (0.004f + reach * 1.3f));
        col = mix(col, enamel, t.on);
        return mix(back, col, std::max(b.cover, t.on));
    });
    return camcorder(c, w, heightFor(w), 105u);
}

// ---- 6: the thing at the end of the corridor ----

Bitmap scareCorridor(int w) {
    int h = heightFor(w);
    Canvas c = render(stillFor(w), [&](float x, float y, int, int) {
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
            float lit = 1.2f / (1.0f + sq(z - bulbZ) * 1.6f + sq(h2 - 1.2f) * 0.8f) + 0.01f;
            col = plaster * lit;
        } else if (!end) {
            float z = tFloor, u = dx * z;
            bool floor = dy < 0;
            Rgb surf =
                floor ? mix(Rgb{0.18f, 0.12f, 0.08f}, Rgb{0.08f, 0.05f, 0.03f},
                            fbm(u * 4, z * 1.5f, 4, 133u) + 0.3f * (fract(u * 2.5f) < 0.05f ? 1.0f : 0.0f))
                      : Rgb{0.12f, 0.12f, 0.1f} * (0.6f + 0.4f * fbm(u * 3, z, 3, 135u));
            float lit = 1.2f / (1.0f + sq(z - bulbZ) * 1.6f) + 0.01f;
            // the figure's shadow, thrown along the boards toward the lens
            if (floor && z < 2.3f)
                lit *= 1 - 0.8f * smooth(0.05f, -0.05f, std::fabs(u) - 0.12f - 0.1f * (2.3f - z));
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
            {0.0f, 0.64f, 0.22f, 0.88f, 0.06f, 0.05f},  // the neck, bent aside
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
            std::fabs(fx) < 0.15f && fy > 0.15f && fy < 0.55f ? 0.5f + 0.15f * std::sin(fy * 60) : 0.5f;
        float head = ellipse(fx, fy, 0.3f, 0.95f, 0.13f, 0.18f, 0.01f);
        if (head > body) {
            body = head;
            round = std::sqrt(std::max(0.0f, 1 - sq((fx - 0.3f) / 0.13f) - sq((fy - 0.95f) / 0.18f)));
            ribs = 0.5f;
        }
        if (body > 0) {
            float fromBulb = 1.0f / (1.0f + sq(fy - 1.3f) * 2.5f);
            Rgb skin = mix(Rgb{0.4f, 0.4f, 0.36f}, Rgb{0.2f, 0.21f, 0.18f}, fbm(fx * 10, fy * 10, 3, 137u));
            Rgb fig = skin * ((0.05f + 2.1f * fromBulb) * (0.25f + 0.75f * round) * (0.8f + 0.4f * ribs));
            if (head > 0) {  // its face: black eyes, a long black mouth
                for (float sd : {-1.0f, 1.0f})
                    fig = mix(fig, Rgb{0, 0, 0},
                              ellipse(fx, fy, 0.3f + sd * 0.05f, 0.98f, 0.03f, 0.04f, 0.01f));
                fig = mix(fig, Rgb{0, 0, 0}, ellipse(fx, fy, 0.31f, 0.84f, 0.025f, 0.065f, 0.01f));
            }
            col = mix(col, fig, body);
        }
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
    Canvas c = render(stillFor(w), [&](float x, float y, int, int) {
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
            registerImageGenerator(p.name, {p.paint, p.size, 0, paintingDigest()});
    });
}

}  // namespace gloam
