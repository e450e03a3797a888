/*
 * Draws the HUD of a World over the current framebuffer. Each frame, render gathers what widgets
 * need for the frame, flattens the canvases into a back-to-front list, and turns each object into
 * vertices appended to one shared array. That array goes to GL when a sprite needs another texture
 * and once more at the end, so append order is paint order. Open dropdown lists and carets are
 * noted while objects are drawn and painted afterwards. Positions are pixels with y up from the
 * bottom left. Nothing is drawn until init has succeeded.
 */
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/text/text_layout.h"
#include "platform/ui.h"

namespace gloam {

namespace {

using SteadyClock = std::chrono::steady_clock;

// One program draws everything: sprites (mode 0), glyphs from the atlas (mode 1), and
// anti-aliased discs and rings (mode 2 + inner radius), so that a HUD batches into few draws.
const char* const kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The tests at 0.5 and 1.5 sit halfway between the mode values, so interpolation error cannot pick
// the wrong branch. Glyph coordinates arrive in atlas texels and are divided by uAtlasSize here,
// while sprite coordinates are already 0..1. For a shape, fwidth(d) is the change of the distance
// over one pixel, which makes its edge about one pixel soft at any size.
const char* const kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uImage;
uniform sampler2D uAtlas;
uniform vec2 uAtlasSize;
out vec4 fragColor;
void main() {
    if (vMode < 0.5) {
        fragColor = texture(uImage, vUv) * vColor;
    } else if (vMode < 1.5) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv / uAtlasSize).r);
    } else {
        // vUv runs over -1..1 across the shape's square; the inner radius rides in the mode
        float inner = vMode - 2.0;
        float d = length(vUv);
        float aa = max(fwidth(d), 1e-4);
        float a = clamp((1.0 - d) / aa + 0.5, 0.0, 1.0);
        if (inner > 0.0) a *= clamp((d - inner) / aa + 0.5, 0.0, 1.0);
        fragColor = vec4(vColor.rgb, vColor.a * a);
    }
}
)";

// The colour is packed into four bytes and normalised by the attribute setup, which keeps a vertex
// at 24 bytes; four float channels would make it 36. The layout must match the
// glVertexAttribPointer calls in init and the inputs of kVertex.
struct Vertex {
    float x, y, u, v;
    unsigned char rgba[4];
    float mode;
};
static_assert(sizeof(Vertex) == 24);

// The shape mode has the hole's relative radius added to it, so a ring with a hole of 0.95 is sent
// as 2.95. Values from 2 up to just under 3 are therefore taken.
constexpr float kModeImage = 0, kModeText = 1, kModeShape = 2;

// The HUD's own look where a scene gives a widget no graphic: thin, pale, half-transparent.
constexpr Color kPale{0.86f, 0.88f, 0.9f, 0.38f};
constexpr Color kPaleStrong{0.86f, 0.88f, 0.9f, 0.7f};
constexpr Color kPanel{0.04f, 0.04f, 0.05f, 0.88f};
constexpr Color kTextPale{0.88f, 0.9f, 0.92f, 0.92f};

Color mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Clamps before scaling, so a tint that pushes a channel over 1 saturates instead of wrapping
// round: 1.25 gives 255, and 0.5 gives 127.5, rounded to 128.
unsigned char byte(float v) {
    return static_cast<unsigned char>(std::lround(mathf::clamp01(v) * 255.0f));
}

// Climbs from the object itself towards the root and takes the first Canvas it meets, so a nested
// canvas wins over the one around it. Without a canvas, sizes count as plain pixels.
float scaleOf(const GameObject& go) {
    for (Transform* t = &go.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) return c->scaleFactor();
    return 1.0f;
}

// A disabled Graphic does not count, so a widget whose only art is switched off gets the built-in
// look.
bool hasGraphic(const GameObject& go) {
    for (auto& c : go.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) return true;
    return false;
}

// The point where a ray from `c` (inside or on the unit square) along angle `deg` leaves it.
Vector2 exitPoint(Vector2 c, float deg) {
    float a = deg * mathf::kDeg2Rad;
    Vector2 d{std::cos(a), std::sin(a)};
    float t = 1e9f;
    // Each test finds the distance to the side the ray is heading for, and the nearest one wins.
    // From (0.5, 0.5) at 45 degrees both distances are about 0.707, which gives the corner (1, 1).
    // The 1e-6 threshold matters when the centre lies on a side: from (0, 0) at 90 degrees the
    // cosine may be a tiny negative number, and dividing 0 by it would give a distance of 0 and
    // collapse the point onto the centre.
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (0 - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (0 - c.y) / d.y);
    if (t > 1e8f) t = 0;
    return {mathf::clamp01(c.x + d.x * t), mathf::clamp01(c.y + d.y * t)};
}

}  // namespace

// The filled part of an image, as triangles in the unit square (x right, y up).
std::vector<Vector2> fillTriangles(Image::FillMethod method, int origin, float amount, bool clockwise) {
    std::vector<Vector2> tri;
    // An amount outside 0..1 is clamped, and zero returns an empty list, so the caller adds no
    // vertices.
    amount = mathf::clamp01(amount);
    if (amount <= 0) return tri;
    auto rect = [&](float x0, float y0, float x1, float y1) {
        tri.insert(tri.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
    };
    switch (method) {
        case Image::FillMethod::Horizontal:
            // Origin 1 fills from the far side, and other values fill from the near one: an amount
            // of 0.25 covers x from 0.75 to 1 with origin 1, and from 0 to 0.25 otherwise.
            if (origin == 1)
                rect(1 - amount, 0, 1, 1);
            else
                rect(0, 0, amount, 1);
            return tri;
        case Image::FillMethod::Vertical:
            if (origin == 1)
                rect(0, 1 - amount, 1, 1);
            else
                rect(0, 0, 1, amount);
            return tri;
        default:
            break;
    }
    // Radial: a fan from the centre of the turn, over the angles the amount covers, with the
    // square's corners as extra points so that the edge stays straight.
    Vector2 centre;
    float start = 0, span = 360;
    // The second modulo keeps a negative origin inside the four-entry tables: -1 % 4 is -1 in C++,
    // which becomes 3.
    int o = ((origin % 4) + 4) % 4;
    if (method == Image::FillMethod::Radial360) {
        static constexpr float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
        centre = {0.5f, 0.5f};
        start = kStart[o];
        span = 360;
    } else if (method == Image::FillMethod::Radial180) {
        static constexpr Vector2 kCentre[4] = {
            {0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
        static constexpr float kInward[4] = {90, 0, 270, 180};
        centre = kCentre[o];
        span = 180;
        // kInward points from the centre into the square, and the turn begins half a span to one
        // side of it. For the bottom centre, inward is 90 degrees, so a clockwise turn starts at
        // 180 (left) and runs over the top down to 0 (right).
        start = clockwise ? kInward[o] + 90 : kInward[o] - 90;
    } else {
        static constexpr Vector2 kCentre[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // corners from bottom left
        static constexpr float kInward[4] = {45, 315, 225, 135};
        centre = kCentre[o];
        span = 90;
        start = clockwise ? kInward[o] + 45 : kInward[o] - 45;
    }
    // Angles grow counter-clockwise, so a clockwise sweep is negative. A full-circle fill from the
    // bottom with amount 0.25, clockwise, starts at 270 and ends at 180. The corner at 225 falls
    // between them, which gives two triangles covering the bottom left quarter.
    float sweep = span * amount * (clockwise ? -1.0f : 1.0f);
    std::vector<float> angles{start, start + sweep};
    static constexpr Vector2 kCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto k : kCorners) {
        Vector2 d = k - centre;
        // A corner that is itself the centre of the turn has no direction, and a Radial90 fill
        // meets that case.
        if (d.sqrMagnitude() < 1e-8f) continue;
        float a = std::atan2(d.y, d.x) * mathf::kRad2Deg;
        // every turn of this corner's angle that lies strictly inside the sweep
        for (int turn = -2; turn <= 2; ++turn) {
            // atan2 gives -180..180, but a sweep can end as high as 630: from 270,
            // counter-clockwise, the corner at -135 is met at 585, which is two turns up. The
            // sweep is at most 360 degrees, so a corner is added at most once.
            float v = a + 360.0f * float(turn);
            float rel = (v - start) * (clockwise ? -1.0f : 1.0f);
            // Corners lying on the first or last ray are left out, since the two end angles
            // already produce those points and a repeat would only add an empty triangle.
            if (rel > 1e-4f && rel < std::fabs(sweep) - 1e-4f) angles.push_back(v);
        }
    }
    // Neighbouring angles become the two outer points of a triangle, so they must be in order; the
    // corners were appended in table order. Reversing for a clockwise turn makes the fan run from
    // the start angle to the end.
    std::sort(angles.begin(), angles.end());
    if (clockwise) std::reverse(angles.begin(), angles.end());
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        Vector2 a = exitPoint(centre, angles[i]), b = exitPoint(centre, angles[i + 1]);
        tri.insert(tri.end(), {centre, a, b});
    }
    return tri;
}

// Holds the GL objects, the pending batch and the per-frame notes. The maps keyed by GameObject
// and the lists of widget pointers are rebuilt each frame by prepare and drawObject; they own
// nothing and must not be relied on after the frame.
struct UiRenderer::Impl {
    // Must stay declared ahead of texts, which is constructed from it: members are built in
    // declaration order and destroyed in reverse.
    Font font;
    gl::Program program;
    GLuint vao = 0, vbo = 0, white = 0, atlas = 0;
    int atlasW = 0, atlasH = 0;
    std::uint64_t atlasGeneration = 0;
    struct SpriteTexture {
        std::weak_ptr<const Sprite> sprite;
        GLuint texture = 0;
    };
    // Keyed by address, but the weak pointer decides whether an entry is still good. A new sprite
    // can be allocated where a dead one was, and the expired pointer then stops it from showing
    // the old picture. The cache does not keep sprites alive.
    std::unordered_map<const Sprite*, SpriteTexture> sprites;
    std::vector<Vertex> verts;
    GLuint image = 0;  // the sprite texture of the pending batch
    // The size of the vertex buffer's storage. It only grows between calls of init, which sets it
    // back to 0 for the new buffer.
    size_t vboBytes = 0;
    Stats stats;
    std::vector<std::string> warnings;
    bool ready = false;

    // the frame rate the counters show
    SteadyClock::time_point last{};
    bool haveLast = false;
    int frames = 0;
    double elapsed = 0;
    int fps = -1;

    // per frame
    int screenW = 0, screenH = 0;
    std::unordered_map<const GameObject*, Rect> fillRects;   // slider fills: the filled part
    std::unordered_map<const GameObject*, Vector2> offsets;  // slider handles: moved to the value
    enum class Role { None, Ring, Knob, Hidden };
    std::unordered_map<const GameObject*, Role> roles;        // joystick parts
    std::unordered_map<const GameObject*, Vector2> textEnds;  // where a text's last line ends
    std::vector<Dropdown*> openLists;
    std::vector<InputField*> carets;

    // The texts on screen laid out and fitted as a run without a screen measures them; kept while
    // they are drawn (most texts are the same every frame: translated texts are set anew each
    // frame, to the same words).
    TextLayouter texts{font};

    // Deletes GL objects if they are still held, so the GL context has to be current when the
    // renderer is destroyed, unless release was called before.
    ~Impl() { releaseGl(); }

    // Does nothing unless init completed, so repeated calls are harmless. It clears ready, which
    // turns render into a no-op until the next successful init.
    void releaseGl() {
        if (!ready) return;
        for (auto& [k, s] : sprites)
            glDeleteTextures(1, &s.texture);
        sprites.clear();
        GLuint tex[2] = {white, atlas};
        glDeleteTextures(2, tex);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        program = gl::Program();
        white = atlas = vbo = vao = 0;
        ready = false;
    }

    // Can be called again: it first releases what an earlier init made. The ready flag is set
    // last, so after a failure at any step render draws nothing, and error holds the reason.
    bool init(std::string& error, const FontOptions& fonts) {
        releaseGl();
        if (!font.init(error, fonts)) return false;
        warnings = font.warnings();
        if (!program.build(kVertex, kFragment, "ui", error)) return false;
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, u)));
        glEnableVertexAttribArray(2);
        // GL_TRUE maps the bytes 0..255 to 0..1 for the shader; without it, colours would arrive
        // up to 255 times too strong.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, rgba)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, mode)));
        glBindVertexArray(0);
        vboBytes = 0;

        // One white pixel lets plain coloured areas go through the sprite branch of the shader:
        // white times the vertex colour is that colour.
        const unsigned char px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        setSampling(GL_NEAREST);
        glGenTextures(1, &atlas);
        // A recorded size of 0 differs from that of any non-empty atlas, so the first upload
        // allocates the texture instead of updating storage that does not exist yet.
        atlasW = atlasH = 0;
        atlasGeneration = 0;
        std::string glErr = gl::takeErrors();
        if (!glErr.empty()) {
            error = "ui: setting up the GL objects failed: " + glErr;
            releaseGl();
            ready = false;
            return false;
        }
        ready = true;
        return true;
    }

    // Acts on the 2-D texture bound at the moment. The minifying filter must be one without
    // mipmaps, because only level 0 is ever uploaded.
    static void setSampling(GLint filter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Brings the GL copy level with the font's atlas: a changed size sends everything, otherwise
    // only the rows b up to, but not including, e. Called by flush before drawing, because glyphs
    // may have been added while the batch was being filled.
    void uploadAtlas() {
        auto [b, e] = font.takeDirtyRows();
        // Rows are one byte per pixel and tightly packed. With GL's default alignment of 4, a
        // width of 510 would be read as rows of 512 bytes and the glyphs would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, atlas);
        if (atlasW != font.atlasWidth() || atlasH != font.atlasHeight()) {
            atlasW = font.atlasWidth();
            atlasH = font.atlasHeight();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasW, atlasH, 0, GL_RED, GL_UNSIGNED_BYTE,
                         font.atlasPixels());
            setSampling(GL_LINEAR);
        } else if (e > b) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, b, atlasW, e - b, GL_RED, GL_UNSIGNED_BYTE,
                            font.atlasPixels() + size_t(b) * size_t(atlasW));
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }

    // Returns the cached texture or uploads the pixels on first use. A missing or empty sprite, or
    // one with fewer than width * height * 4 bytes, gets the white pixel, which also keeps
    // glTexImage2D from reading past the data. Pixels changed later in a living sprite are not
    // sent again.
    GLuint spriteTexture(const SpriteRef& s) {
        if (!s || s->width() <= 0 || s->height() <= 0 ||
            s->rgba().size() < size_t(s->width()) * size_t(s->height()) * 4)
            return white;
        auto it = sprites.find(s.get());
        if (it != sprites.end() && !it->second.sprite.expired()) return it->second.texture;
        // An entry whose sprite has died at the same address hands its texture name on, so the
        // name is refilled and not leaked.
        GLuint tex = it != sprites.end() ? it->second.texture : 0;
        if (!tex) glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width(), s->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     s->rgba().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        setSampling(GL_LINEAR);
        sprites[s.get()] = SpriteTexture{s, tex};
        return tex;
    }

    void dropUnusedSprites() {
        for (auto it = sprites.begin(); it != sprites.end();) {
            if (it->second.sprite.expired()) {
                glDeleteTextures(1, &it->second.texture);
                it = sprites.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---- batching ----

    void flush() {
        if (verts.empty()) return;
        uploadAtlas();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, image ? image : white);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glActiveTexture(GL_TEXTURE0);
        program.set("uAtlasSize", float(std::max(atlasW, 1)), float(std::max(atlasH, 1)));
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        size_t bytes = verts.size() * sizeof(Vertex);
        if (bytes > vboBytes) {
            // At least 64 KiB, enough for 2730 vertices or 455 quads, so that small batches do not
            // keep enlarging the buffer. Fresh storage on each flush lets the driver finish
            // earlier draws from the old one without a wait.
            vboBytes = std::max(bytes, size_t(64 * 1024));
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboBytes), nullptr, GL_STREAM_DRAW);
        } else {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboBytes), nullptr, GL_STREAM_DRAW);  // orphan
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
        long long tris = static_cast<long long>(verts.size() / 3);
        gl::countDraw(tris);
        stats.drawCalls += 1;
        stats.triangles += tris;
        verts.clear();
    }

    // Must be called before adding mode 0 vertices, as the whole batch samples one image. If a
    // batch holds sprites from another texture it is drawn first. If it holds only text and
    // shapes, the texture is simply swapped and the batch goes on.
    void useImage(GLuint tex) {
        if (tex == image) return;
        // glyphs and shapes do not sample the image: no need to break the batch for them
        bool onlyOthers =
            std::all_of(verts.begin(), verts.end(), [](const Vertex& v) { return v.mode > 0.5f; });
        if (!onlyOthers) flush();
        image = tex;
    }

    void vertex(float x, float y, float u, float v, Color c, float mode) {
        verts.push_back(Vertex{x, y, u, v, {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}, mode});
    }

    // A rectangle; (u0, v0) is the texture coordinate of its top-left corner.
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c,
              float mode) {
        // The bottom edge gets v1 and the top edge v0, because screen y points up while the rows
        // of images and glyphs are stored from the top down.
        vertex(x0, y0, u0, v1, c, mode);
        vertex(x1, y0, u1, v1, c, mode);
        vertex(x1, y1, u1, v0, c, mode);
        vertex(x0, y0, u0, v1, c, mode);
        vertex(x1, y1, u1, v0, c, mode);
        vertex(x0, y1, u0, v0, c, mode);
    }

    void solid(Rect r, Color c) {
        if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
        // All four corners sample the middle of the white pixel, so only the colour shows.
        useImage(white);
        quad(r.x, r.y, r.x + r.width, r.y + r.height, 0.5f, 0.5f, 0.5f, 0.5f, c, kModeImage);
    }

    // A disc (inner 0) or a ring whose hole has `inner` of its radius.
    void shape(Vector2 centre, float radius, float inner, Color c) {
        if (c.a <= 0 || radius <= 0) return;
        // The cap of 0.999 keeps the mode under 3, and a negative inner, which arises when a
        // ring's line is thicker than its radius, becomes a full disc.
        float mode = kModeShape + mathf::clamp(inner, 0.0f, 0.999f);
        // one pixel more than the radius, for the soft edge
        float r = radius + 1.0f, k = r / radius;
        // The coordinates reach k, a little over 1, so that length 1 still falls on the true
        // radius. With a radius of 10 the square reaches 11 pixels out and k is 1.1.
        quad(centre.x - r, centre.y - r, centre.x + r, centre.y + r, -k, k, k, -k, c, mode);
    }

    // ---- graphics ----

    void drawImage(const Image& img, Rect r, Color tint) {
        Color c = mul(img.color, tint);
        if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
        if (img.preserveAspect && img.sprite && img.sprite->width() > 0 && img.sprite->height() > 0) {
            float aspect = float(img.sprite->width()) / float(img.sprite->height());
            // Shrinks the longer direction and centres the result. A 200 x 100 sprite in a 300 x
            // 100 rectangle has aspect 2 against 3, so the width becomes 200 and x moves right by
            // 50. The height was checked above, so the division is sound.
            if (r.width / r.height > aspect) {
                float w = r.height * aspect;
                r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
            } else {
                float h = r.width / aspect;
                r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
            }
        }
        useImage(spriteTexture(img.sprite));
        if (img.type != Image::Type::Filled) {
            quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, c, kModeImage);
            return;
        }
        // The points serve as both position and texture coordinate, so a partial fill uncovers the
        // picture instead of squeezing it. 1 - p.y turns the upward y into the downward rows of
        // the sprite.
        for (Vector2 p : fillTriangles(img.fillMethod, img.fillOrigin, img.fillAmount, img.fillClockwise))
            vertex(r.x + p.x * r.width, r.y + p.y * r.height, p.x, 1 - p.y, c, kModeImage);
    }

    // Lays out, fits and draws a text in a rectangle (sizes in pixels); returns where its last line
    // ends (pen, baseline).
    Vector2 drawString(const std::string& text, Rect r, int px, int minPx, bool bold, bool bestFit,
                       TextAnchor anchor, Color c, bool shadow = false, Typeface face = Typeface::Ui) {
        // The anchor counts row by row, so 4 is column 1, row 1: the middle centre.
        int col = int(anchor) % 3,
            row = int(anchor) / 3;  // column: left, centre, right; row: upper, middle, lower
        if (text.empty() || c.a <= 0) {
            float x = col == 0 ? r.x : col == 1 ? r.x + r.width * 0.5f : r.x + r.width;
            // Even without glyphs the caret needs a place. The baseline is put 0.35 of the size
            // under the middle, 7 pixels for a size of 20, and drawCaret uses the same factor when
            // it finds no text end.
            return {x, r.y + r.height * 0.5f - float(px) * 0.35f};
        }
        FittedText fitted = texts.fit(text, r, px, minPx, bold, bestFit, face);
        const TextLayout& lay = *fitted.layout;
        const FontMetrics& m = lay.metrics;
        // a shadow: the same glyphs a little down and right, dark, drawn first
        float drop = std::max(1.0f, std::round(float(fitted.px) * 0.07f));
        Color dark{0, 0, 0, c.a * 0.75f};
        float blockH = lay.height();
        // top is the upper edge of the text block, with y up. In a rectangle 100 high at y 0, a
        // block of 40 has its top at 100, 70 or 40 for the upper, middle and lower rows. A block
        // taller than the rectangle sticks out on both sides when centred.
        float top = r.y + r.height;
        if (row == 1)
            top -= (r.height - blockH) * 0.5f;
        else if (row == 2)
            top = r.y + blockH;
        // Half of what the line height has over ascender plus descender goes above the first line,
        // so the extra spacing is shared evenly between top and bottom.
        float slack = std::max(0.0f, m.lineHeight - m.ascender - m.descender) * 0.5f;
        Vector2 end{r.x, top - m.ascender - slack};
        for (size_t li = 0; li < lay.lines.size(); ++li) {
            const TextLine& line = lay.lines[li];
            float x = r.x;
            if (col == 1)
                x += (r.width - line.width) * 0.5f;
            else if (col == 2)
                x += r.width - line.width;
            x = std::round(x);
            // Line starts and baselines are rounded to whole pixels. Together with quads of
            // exactly the glyph's bitmap size this puts one texel on one pixel, and the linear
            // filter does not blur the text.
            float baseline = std::round(top - m.ascender - slack - m.lineHeight * float(li));
            float pen = x;
            for (size_t k = 0; k < line.count; ++k) {
                const PlacedGlyph& p = lay.glyphs[line.first + k];
                // Moved on before invisible characters are skipped, so a trailing space still
                // pushes the returned end, and with it the caret, to the right.
                pen = x + p.x + p.glyph.advance;
                if (!isVisibleChar(p.c)) continue;
                ++stats.glyphs;
                if (!p.glyph.present) ++stats.missingGlyphs;
                const Glyph& g = p.glyph;
                if (g.width <= 0 || g.height <= 0) continue;
                float gx = std::round(x + p.x) + float(g.left);
                float gy = baseline + float(g.top) - float(g.height);
                if (shadow)
                    quad(gx + drop, gy - drop, gx + drop + float(g.width), gy - drop + float(g.height),
                         float(g.atlasX), float(g.atlasY), float(g.atlasX + g.width),
                         float(g.atlasY + g.height), dark, kModeText);
                quad(gx, gy, gx + float(g.width), gy + float(g.height), float(g.atlasX), float(g.atlasY),
                     float(g.atlasX + g.width), float(g.atlasY + g.height), c, kModeText);
            }
            // An empty last line, as after a line break, has no glyphs, so the end is the line's
            // aligned start.
            end = {line.count ? pen : x, baseline};
        }
        return end;
    }

    // Notes where the text ends under its own object, which is where drawCaret looks it up.
    void drawText(const Text& t, const GameObject& go, Rect r, float scale) {
        textEnds[&go] =
            drawString(t.text, r, pixelSize(float(t.fontSize), scale), pixelSize(float(t.minFontSize), scale),
                       t.bold, t.bestFit, t.alignment, t.color, t.shadow, typefaceNamed(t.font));
    }

    // The caption a dropdown or an input field draws without a text object of its own.
    Vector2 drawCaption(const BuiltInCaption& cap, float scale, Color c) {
        return drawString(*cap.text, cap.rect, pixelSize(float(cap.fontSize), scale),
                          pixelSize(float(cap.minFontSize), scale), false, true, TextAnchor::MiddleLeft, c);
    }

    // Looks only at the object's own Selectable, so children of a button are not dimmed with it.
    // drawObject applies the tint to images and built-in widget parts, but not to text.
    static Color tintOf(const GameObject& go) {
        auto* s = go.getComponent<Selectable>();
        if (!s || !s->isActiveAndEnabled()) return {1, 1, 1, 1};
        if (!s->interactable) return {0.78f, 0.78f, 0.78f, 0.5f};
        if (s->pressed()) return {0.62f, 0.62f, 0.62f, 1};  // the pressed look
        return {1, 1, 1, 1};
    }

    // Paints one object: its images and texts in component order, then the built-in look for
    // widget parts without art. The offset is the sum that collect gathered from slider handles on
    // the way down.
    void drawObject(GameObject& go, Vector2 offset) {
        Role role = Role::None;
        if (auto it = roles.find(&go); it != roles.end()) role = it->second;
        if (role == Role::Hidden) return;
        Rect r = go.transform().screenRect();
        r.x += offset.x;
        r.y += offset.y;
        float scale = scaleOf(go);
        bool drew = false;
        Color tint = tintOf(go);
        for (auto& comp : go.components()) {
            if (auto* img = dynamic_cast<Image*>(comp.get())) {
                if (!img->enabled()) continue;
                Rect ir = r;
                // A slider's fill is drawn in the rectangle the slider worked out, not its own.
                // Only this object's images are affected; its texts and children keep their
                // places.
                if (auto f = fillRects.find(&go); f != fillRects.end())
                    ir = {f->second.x + offset.x, f->second.y + offset.y, f->second.width, f->second.height};
                drawImage(*img, ir, tint);
                drew = true;
            } else if (auto* txt = dynamic_cast<Text*>(comp.get())) {
                if (!txt->enabled()) continue;
                drawText(*txt, go, r, scale);
                drew = true;
            }
        }
        if (role == Role::Ring) {
            float radius = std::min(r.width, r.height) * 0.5f;
            float thick = std::max(1.5f, 2.5f * scale);
            // With a scale of 1 and a radius of 50 the line is 2.5 pixels, so the hole is 0.95 of
            // the radius. A zero radius skips the division, and shape then draws nothing.
            shape(r.center(), radius, radius > 0 ? 1 - thick / radius : 0, kPale);
            drew = true;
        } else if (role == Role::Knob) {
            shape(r.center(), std::min(r.width, r.height) * 0.5f, 0, mul(kPale, {1, 1, 1, 1.25f}));
            drew = true;
        }
        if (auto* sl = go.getComponent<Slider>();
            sl && sl->isActiveAndEnabled() && !sl->fill && !sl->handle && !hasGraphic(go)) {
            // a slider with no art of its own: a thin track, its filled part and a knob
            float t = sl->normalizedValue();
            float h = std::max(2.0f, std::round(3 * scale));
            float cy = r.y + r.height * 0.5f;
            Color c = mul(kPale, tint);
            solid({r.x, cy - h * 0.5f, r.width, h}, c);
            solid({r.x, cy - h * 0.5f, r.width * t, h}, mul(kPaleStrong, tint));
            shape({r.x + r.width * t, cy}, std::min(r.height * 0.5f, 11 * scale), 0, mul(kPaleStrong, tint));
            drew = true;
        }
        if (auto* dd = go.getComponent<Dropdown>(); dd && dd->isActiveAndEnabled()) {
            if (!hasGraphic(go)) solid(r, mul({0.05f, 0.05f, 0.06f, 0.6f}, tint));
            if (auto cap = builtInCaption(go)) drawCaption(*cap, scale, kTextPale);
            // the arrow
            float s = std::min(r.height * 0.22f, 9 * scale);
            float ax = r.x + r.width - s * 2, ay = r.y + r.height * 0.5f;
            useImage(white);
            Color ac = mul(kPaleStrong, tint);
            // Points up while open and down while closed. An open dropdown is only noted here,
            // because its list has to cover objects that are drawn later.
            if (dd->isExpanded()) {
                vertex(ax - s, ay - s * 0.5f, 0.5f, 0.5f, ac, kModeImage);
                vertex(ax + s, ay - s * 0.5f, 0.5f, 0.5f, ac, kModeImage);
                vertex(ax, ay + s * 0.5f, 0.5f, 0.5f, ac, kModeImage);
                openLists.push_back(dd);
            } else {
                vertex(ax - s, ay + s * 0.5f, 0.5f, 0.5f, ac, kModeImage);
                vertex(ax, ay - s * 0.5f, 0.5f, 0.5f, ac, kModeImage);
                vertex(ax + s, ay + s * 0.5f, 0.5f, 0.5f, ac, kModeImage);
            }
            drew = true;
        }
        if (auto* f = go.getComponent<InputField>(); f && f->isActiveAndEnabled()) {
            if (auto cap = builtInCaption(go)) textEnds[&go] = drawCaption(*cap, scale, kTextPale);
            // Noted for the end of the frame: the field's text may be a separate object that is
            // drawn after this one, and its end is not known yet.
            if (f->isFocused()) carets.push_back(f);
            drew = true;
        }
        if (drew) ++stats.elements;
    }

    void drawOpenList(Dropdown& dd) {
        float scale = scaleOf(dd.gameObject());
        Color tc = dd.captionText ? dd.captionText->color : kTextPale;
        float pad = 10 * scale;
        for (size_t i = 0; i < dd.options.size(); ++i) {
            OptionCaption cap = optionCaption(dd, i);
            Rect o = cap.area;
            // Each row paints its own panel, so the order is panel, highlight of the chosen row,
            // dividing line, caption. The line sits on the row's bottom edge, as o.y is the lower
            // side.
            solid(o, kPanel);
            if (int(i) == dd.value()) solid({o.x, o.y, o.width, o.height}, {0.86f, 0.88f, 0.9f, 0.12f});
            solid({o.x + pad, o.y, o.width - 2 * pad, std::max(1.0f, std::round(scale))},
                  {0.86f, 0.88f, 0.9f, 0.15f});
            drawString(dd.options[i], cap.text, pixelSize(float(cap.fontSize), scale),
                       pixelSize(float(cap.minFontSize), scale), false, true, TextAnchor::MiddleLeft, tc);
        }
    }

    void drawCaret(InputField& f) {
        // Blinks by the clock, 530 ms on and 530 ms off, without keeping state: 1100 / 530 is 2,
        // even, so it shows; 1000 / 530 is 1, odd, so it does not. All carets blink in step.
        if ((std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch())
                 .count() /
             530) %
            2)
            return;
        float scale = scaleOf(f.gameObject());
        const GameObject* textGo = f.textComponent ? &f.textComponent->gameObject() : &f.gameObject();
        int size = f.textComponent ? f.textComponent->fontSize : 24;
        Color c = f.textComponent ? f.textComponent->color : kTextPale;
        float px = float(size) * scale;
        Vector2 at;
        // The end noted in this frame is used if there is one. It is missing when the text object
        // was not drawn, and the caret then starts at the left of the rectangle, at the height an
        // empty text would give.
        if (auto it = textEnds.find(textGo); it != textEnds.end()) {
            at = it->second;
        } else {
            Rect r = textGo->transform().screenRect();
            at = {r.x + (f.textComponent ? 0 : 10 * scale), r.y + r.height * 0.5f - px * 0.35f};
        }
        float w = std::max(1.0f, std::round(1.5f * scale));
        // Starts 0.22 of the size below the baseline to take in descenders: at 24 pixels it spans
        // from 5.28 under the baseline to 19.92 above it.
        solid({std::round(at.x + 1), at.y - px * 0.22f, w, px * 1.05f}, {c.r, c.g, c.b, c.a * 0.9f});
    }

    // ---- the frame ----

    void measureFrameRate() {
        auto now = SteadyClock::now();
        if (haveLast) {
            elapsed += std::chrono::duration<double>(now - last).count();
            ++frames;
            if (elapsed >= 0.5) {
                fps = int(std::lround(double(frames) / elapsed));
                frames = 0;
                elapsed = 0;
            }
        }
        last = now;
        haveLast = true;
    }

    // Collects what widgets impose on other objects: fill rectangles, handle offsets and joystick
    // roles. It has to run before drawList and drawObject, which read these maps, and it clears
    // last frame's entries because their objects may be gone.
    void prepare(World& world) {
        fillRects.clear();
        offsets.clear();
        roles.clear();
        textEnds.clear();
        openLists.clear();
        carets.clear();
        for (auto* sl : world.componentsOf<Slider>()) {
            if (!sl->isActiveAndEnabled()) continue;
            if (GameObject* fill = sl->fill.get()) fillRects[fill] = sl->fillRect();
            if (GameObject* handle = sl->handle.get()) offsets[handle] = sl->handleOffset();
        }
        for (auto* js : world.componentsOf<Joystick>()) {
            if (!js->isActiveAndEnabled()) continue;
            GameObject* ring = js->background.get();
            GameObject* knob = js->handle.get();
            if (ring && !hasGraphic(*ring)) roles[ring] = Role::Ring;
            if (knob) {
                // While the ring is inactive the knob is hidden even if it has art of its own;
                // otherwise it gets the built-in disc only when it has no graphic.
                if (ring && !ring->activeInHierarchy())
                    roles[knob] = Role::Hidden;  // a floating joystick at rest
                else if (!hasGraphic(*knob))
                    roles[knob] = Role::Knob;
            }
        }
        // No counter is touched before the first measurement, so its text stays as the scene set
        // it instead of showing -1.
        if (fps >= 0) {
            for (auto* counter : world.componentsOf<FPSCounter>()) {
                if (!counter->isActiveAndEnabled()) continue;
                if (auto* t = counter->getComponent<Text>()) {
                    std::string s = std::to_string(fps) + counter->suffix;
                    if (t->text != s) t->text = s;
                }
            }
        }
    }

    struct Item {
        GameObject* go;
        Vector2 offset;
    };

    // Walks depth first with the parent ahead of its children, so children lie over their parent
    // and later siblings over earlier ones. An inactive or destroyed object takes its whole
    // subtree out.
    void collect(GameObject& go, Vector2 offset, std::vector<Item>& out) {
        if (go.isDestroyed() || !go.activeInHierarchy()) return;
        // Added before the children are visited, so whatever hangs under a slider's handle moves
        // with it.
        if (auto it = offsets.find(&go); it != offsets.end()) offset += it->second;
        // An object with neither a rectangle nor a canvas is not drawn itself, but its children
        // are still visited.
        if (go.transform().isRect() || go.getComponent<Canvas>()) out.push_back({&go, offset});
        for (auto* ch : go.transform().children())
            collect(ch->gameObject(), offset, out);
    }

    std::vector<Item> drawList(World& world) {
        std::vector<Canvas*> canvases;
        for (auto* c : world.componentsOf<Canvas>()) {
            bool nested = false;  // a canvas inside another draws with it
            for (Transform* p = c->transform().parent(); p && !nested; p = p->parent())
                if (p->gameObject().getComponent<Canvas>()) nested = true;
            if (!nested) canvases.push_back(c);
        }
        // Stable, so canvases with the same sortingOrder keep the order in which the world lists
        // them and do not swap from frame to frame.
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        std::vector<Item> out;
        underLists = 0;
        for (auto* c : canvases) {
            collect(c->gameObject(), {}, out);
            // The canvases are sorted, so those under kOverListsOrder come first and the last such
            // assignment leaves the split point between the two drawing passes.
            if (c->sortingOrder < UiModule::kOverListsOrder) underLists = out.size();
        }
        return out;
    }
    size_t underLists = 0;  // how many of the items are drawn before the open lists

    // The steps before drawing keep their order: the atlas is reset while no vertex refers to it,
    // dead sprites lose their textures before any are bound, and prepare fills the maps drawList
    // reads. The frame rate is measured even if nothing can be drawn.
    void render(World& world, int w, int h) {
        auto t0 = SteadyClock::now();
        stats = Stats{};
        measureFrameRate();
        if (!ready || w <= 0 || h <= 0) return;
        screenW = w;
        screenH = h;
        if (font.atlasFill() > 0.85f) font.resetAtlas();
        texts.age();
        dropUnusedSprites();
        prepare(world);
        auto items = drawList(world);

        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Colour blends by source alpha, while the target's alpha adds up coverage: 0.5 drawn over
        // 0.5 leaves 0.75. With the colour factors used for alpha too, it would be 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program.use();
        program.set("uScreen", float(w), float(h));
        program.set("uImage", 0);
        program.set("uAtlas", 1);
        glBindVertexArray(vao);
        // The texture of last frame's final batch may have just been deleted by dropUnusedSprites,
        // so the batch starts from one that exists.
        image = white;

        for (size_t i = 0; i < underLists; ++i)
            drawObject(*items[i].go, items[i].offset);
        for (auto* dd : openLists)
            drawOpenList(*dd);  // an open list lies over everything, but for the canvases above it
        for (size_t i = underLists; i < items.size(); ++i)
            drawObject(*items[i].go, items[i].offset);
        for (auto* f : carets)
            drawCaret(*f);
        // Sends what is left, since drawing only appends. It must come before the program and the
        // vertex array are unbound, and it leaves the batch empty for the next frame.
        flush();

        glBindVertexArray(0);
        glUseProgram(0);
        // Blending is switched off and depth writes back on, but the depth test, face culling and
        // scissor test stay disabled, so a later pass must enable the ones it needs.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        stats.cpuMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because deleting it through the pointer requires
// that.
UiRenderer::~UiRenderer() = default;

bool UiRenderer::init(std::string& error, const FontOptions& fonts) {
    return impl_->init(error, fonts);
}
// The font's warnings as init copied them; later ones from the font do not appear here.
const std::vector<std::string>& UiRenderer::warnings() const {
    return impl_->warnings;
}
void UiRenderer::render(World& world, int width, int height) {
    impl_->render(world, width, height);
}
// Frees the GL objects while the context still exists; the font and the measured rate stay, and
// init can be called afterwards.
void UiRenderer::release() {
    impl_->releaseGl();
}
// Refers to live counters that render resets at its start, so a caller who wants to keep a frame's
// numbers has to copy them.
const UiRenderer::Stats& UiRenderer::stats() const {
    return impl_->stats;
}
// Gives -1 until the first half-second window has been measured.
int UiRenderer::measuredFps() const {
    return impl_->fps;
}
Font& UiRenderer::font() {
    return impl_->font;
}

}  // namespace gloam
