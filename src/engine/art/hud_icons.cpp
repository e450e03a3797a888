#include "engine/art/hud_icons.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/art/paint_kit.h"

namespace gloam {

namespace {

struct P {
    float x, y;
};

// Distance from p to the segment a-b.
float segment(P p, P a, P b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / std::max(1e-6f, dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t));
}

// The icons are drawn in a square of -1..1 with y up; each gives the distance outside its shape
// (0 or less inside), from strokes of half-width `w` and filled shapes.
using Shape = float (*)(P);
constexpr float kStroke = 0.11f;

float stroke(P p, std::initializer_list<P> line) {
    float d = 1e9f;
    const P* prev = nullptr;
    for (const P& q : line) {
        if (prev) d = std::min(d, segment(p, *prev, q));
        prev = &q;
    }
    return d - kStroke;
}

float jump(P p) {
    return std::min(stroke(p, {{-0.5f, 0.05f}, {0, 0.55f}, {0.5f, 0.05f}}),
                    stroke(p, {{0, 0.5f}, {0, -0.6f}}));
}

float run(P p) {
    return std::min(stroke(p, {{-0.55f, 0.5f}, {-0.05f, 0}, {-0.55f, -0.5f}}),
                    stroke(p, {{0.05f, 0.5f}, {0.55f, 0}, {0.05f, -0.5f}}));
}

float crouch(P p) {
    return std::min(stroke(p, {{-0.5f, 0.45f}, {0, -0.05f}, {0.5f, 0.45f}}),
                    stroke(p, {{-0.55f, -0.5f}, {0.55f, -0.5f}}));
}

float camera(P p) {
    // a rounded body and the lens hood on its right
    float bx = std::fabs(p.x + 0.15f) - 0.45f, by = std::fabs(p.y) - 0.32f;
    float body =
        std::hypot(std::max(bx, 0.0f), std::max(by, 0.0f)) + std::min(std::max(bx, by), 0.0f) - 0.08f;
    float hood =
        std::max(std::fabs(p.y) - (0.12f + (p.x - 0.38f) * 0.7f), std::max(0.38f - p.x, p.x - 0.72f));
    float lens = std::hypot(p.x + 0.15f, p.y) - 0.16f;
    return std::max(std::min(body, hood), -lens);  // the lens a hole in the body
}

float night(P p) {
    float outer = std::hypot(p.x, p.y) - 0.58f;
    float bite = std::hypot(p.x - 0.3f, p.y - 0.22f) - 0.5f;
    return std::max(outer, -bite);
}

float zoom(P p) {
    float glass = std::fabs(std::hypot(p.x + 0.12f, p.y - 0.12f) - 0.36f) - kStroke;
    float handle = segment(p, {0.16f, -0.16f}, {0.58f, -0.58f}) - kStroke * 1.3f;
    return std::min(glass, handle);
}

struct Icon {
    const char* name;
    Shape shape;
};
constexpr Icon kIcons[] = {{"icon_jump", jump},     {"icon_run", run},     {"icon_crouch", crouch},
                           {"icon_camera", camera}, {"icon_night", night}, {"icon_zoom", zoom}};

}  // namespace

Bitmap paintHudIcon(const std::string& name, int size) {
    const Icon* icon = nullptr;
    for (auto& i : kIcons)
        if (name == i.name) icon = &i;
    if (!icon) return {};
    int n = std::clamp(size, 8, 1024);
    Bitmap img(n, n);
    float px = 2.0f / float(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // rows run from the top of the picture down
            P p{(float(x) + 0.5f) * px - 1, 1 - (float(y) + 0.5f) * px};
            float d = icon->shape(p);
            img.set(x, y, 1, 1, 1, 1.0f - paint::smooth(-px, px, d));
        }
    return img;
}

void registerHudIcons() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto& i : kIcons) {
            std::string name = i.name;
            registerImageGenerator(
                name, {[name](int size) { return paintHudIcon(name, size); }, 128, 0, paintingDigest()});
        }
    });
}

}  // namespace gloam
