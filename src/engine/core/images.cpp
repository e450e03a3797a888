/*
 * Decodes, writes, halves, paints and caches RGBA images on the CPU. A texture or sprite asked for
 * by name goes through findImage: a PNG under the assets root wins, and failing that
 * generatedImage looks for a copy still held in memory, then for a kept file on disk, and last
 * runs the recipe's painter. The painters are built on noise that tiles, or on distance from the
 * centre for round sprites. One mutex guards the recipes and another the held images and the cache
 * root; painting and disk work happen outside both. Pictures are kept on disk once
 * setImageCacheRoot has given a root.
 */
#include "engine/core/images.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/core/cache_folder.h"
#include "platform/ui.h"

// The build passes a digest of the painting code, so that a change to any picture changes the keys
// it is kept under. Without one, every build is taken to paint different pictures.
#ifndef GLOAM_ART_DIGEST
#define GLOAM_ART_DIGEST __DATE__ " " __TIME__
#endif

namespace gloam {

// Takes channels as 0..1 and clamps before rounding, so 0.5 becomes 128 and 1.2 becomes 255
// instead of wrapping round. The position is not checked: x and y must lie inside the image.
void Bitmap::set(int x, int y, float r, float g, float b, float a) {
    auto q = [](float v) {
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    unsigned char* p = at(x, y);
    p[0] = q(r);
    p[1] = q(g);
    p[2] = q(b);
    p[3] = q(a);
}

namespace {
// The image's size from its header alone: false with `error` when it is no image stb reads, or
// too large to be one of the game's.
bool readImageHeader(const unsigned char* data, size_t size, int& w, int& h, std::string& error) {
    if (!data || size == 0) {
        error = "empty image data";
        return false;
    }
    // stb takes the length as an int, so the limit keeps the casts below and in decodeImage from
    // overflowing.
    if (size > size_t(1) << 30) {
        error = "image data too large";
        return false;
    }
    int comp = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &comp)) {
        const char* why = stbi_failure_reason();
        error = std::string("not a readable image: ") + (why ? why : "unknown format");
        return false;
    }
    // At the limit, 16384 x 16384 x 4 bytes is 1 GiB. Checking the header first means a small file
    // that claims huge sides is refused before its pixels are decoded.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
        return false;
    }
    return true;
}

// Decodes the image in `bytes` (only its header when `out` is null, giving its size in `w` and
// `h`); errors name `path`.
bool decodeFileBytes(const std::string& path, const std::string& bytes, Bitmap* out, int& w, int& h,
                     std::string& error) {
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string why;
    // With `out` null, success means only that the header could be read; damage further into the
    // file goes unnoticed until the pixels are wanted.
    bool ok =
        out ? decodeImage(data, bytes.size(), *out, why) : readImageHeader(data, bytes.size(), w, h, why);
    if (ok && out) w = out->width, h = out->height;
    if (!ok) error = path + ": " + why;
    return ok;
}
}  // namespace

bool decodeImage(const unsigned char* data, size_t size, Bitmap& out, std::string& error) {
    int w = 0, h = 0, comp = 0;
    if (!readImageHeader(data, size, w, h, error)) return false;
    // The last argument asks stb for four channels whatever the file holds; `comp` receives the
    // file's own count and is not used. The buffer belongs to stb, so it is copied and then given
    // back with stbi_image_free.
    unsigned char* px = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
    if (!px) {
        const char* why = stbi_failure_reason();
        error = std::string("not a readable image: ") + (why ? why : "decoding failed");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return true;
}

bool loadImageFile(const std::string& path, Bitmap& out, std::string& error) {
    std::string bytes;
    FileRead r = readFileInFolder(path, bytes, error);
    // A missing file gets its message here; for other failures `error` stays as readFileInFolder
    // left it.
    if (r == FileRead::Missing) error = path + ": cannot open file";
    if (r != FileRead::Ok) return false;
    int w = 0, h = 0;
    return decodeFileBytes(path, bytes, &out, w, h, error);
}

bool writePng(const std::string& path, const Bitmap& image, std::string& error) {
    // stb reads width x height x 4 bytes straight from the vector, so a Bitmap whose sides were
    // changed without resizing its pixels must be stopped here.
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        error = path + ": no image to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        error = path + ": cannot write the PNG file";
        return false;
    }
    return true;
}

namespace {
// sRGB values to linear light, and linear light (in 4096 steps) back to sRGB values.
struct SrgbTables {
    float toLinear[256];
    unsigned char toSrgb[4097];
    SrgbTables() {
        for (int i = 0; i < 256; ++i) {
            const float c = float(i) / 255.0f;
            toLinear[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        for (int i = 0; i <= 4096; ++i) {
            const float l = float(i) / 4096.0f;
            const float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
            toSrgb[i] = static_cast<unsigned char>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
        }
    }
};
// Built at the first call; C++ makes the initialisation of a local static happen once even when
// threads race to it.
const SrgbTables& srgb() {
    static const SrgbTables t;
    return t;
}
}  // namespace

// Averaging in linear light keeps fine contrast from darkening: two black and two white pixels
// average to 0.5, index 2048, which comes back as 188, where averaging the bytes would give about
// 128. An image whose pixel count does not match its sides also gives an empty result.
Bitmap halvedSrgb(const Bitmap& image) {
    if (image.empty() || (image.width == 1 && image.height == 1) ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return {};
    const SrgbTables& t = srgb();
    Bitmap half(std::max(1, image.width / 2), std::max(1, image.height / 2));
    // each pixel averages the two by two above it; an odd last row or column joins the last pixel
    auto span = [](int i, int halfSide, int side) {
        // Gives the first source index and the one past the last. A side of 5 halves to 2: pixel 0
        // takes 0 and 1, pixel 1 takes 2, 3 and 4. A side of 1 stays 1 and takes just index 0.
        return std::make_pair(std::min(2 * i, side - 1), i == halfSide - 1 ? side : 2 * i + 2);
    };
    for (int y = 0; y < half.height; ++y) {
        const auto [y0, y1] = span(y, half.height, image.height);
        for (int x = 0; x < half.width; ++x) {
            const auto [x0, x1] = span(x, half.width, image.width);
            float light[3] = {0, 0, 0};
            int alpha = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++n) {
                    const unsigned char* p = image.at(sx, sy);
                    for (int k = 0; k < 3; ++k)
                        light[k] += t.toLinear[p[k]];
                    alpha += p[3];
                }
            unsigned char* out = half.at(x, y);
            for (int k = 0; k < 3; ++k)
                out[k] = t.toSrgb[std::lround(light[k] / float(n) * 4096.0f)];
            // Adding n / 2 rounds to nearest: alphas 255, 255, 0, 0 give (510 + 2) / 4 = 128.
            out[3] = static_cast<unsigned char>((alpha + n / 2) / n);
        }
    }
    return half;
}

// ---- noise that tiles ----

namespace {

// A fixed pseudo-random value in 0..1 for a grid point, the same in every run. Unsigned arithmetic
// is needed because the products are meant to wrap; 24 bits are kept because a float holds them
// exactly. Changing a constant changes the generated pictures that draw on it.
float hash2(int x, int y, unsigned seed) {
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffffu) / float(0xffffff);
}

// C++'s % keeps the sign of the left side, so the period is added and taken off again: wrap(-1, 4)
// is (-1 + 4) % 4 = 3.
int wrap(int i, int period) {
    return ((i % period) + period) % period;
}

// Value noise in 0..1 that repeats every `px` units in x and `py` in y.
float tileNoise(float x, float y, int px, int py, unsigned seed) {
    // Blends the values at the four corners of the cell. The corners are wrapped, not the
    // position: with px = 4 and x = 3.5 they are columns 3 and 0, so the right edge runs into the
    // left without a seam.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    // Easing the fractions flattens the slope at the cell borders, which would otherwise show as
    // creases.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    int xa = wrap(x0, px), xb = wrap(x0 + 1, px), ya = wrap(y0, py), yb = wrap(y0 + 1, py);
    float a = hash2(xa, ya, seed), b = hash2(xb, ya, seed), c = hash2(xa, yb, seed), d = hash2(xb, yb, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise over u, v in 0..1 that tiles the unit square; `periodX` x `periodY` cells at first.
float fbm(float u, float v, int periodX, int periodY, int octaves, unsigned seed) {
    // Each octave doubles the cells and halves the weight. With a period of 4 and 3 octaves the
    // grids are 4, 8 and 16 cells weighted 0.5, 0.25 and 0.125; dividing by their sum, 0.875,
    // brings the result back to 0..1. Whole-number periods are what make it tile.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        int px = periodX << o, py = periodY << o;
        sum += amp * tileNoise(u * float(px), v * float(py), px, py, seed + unsigned(o) * 101u);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}
float fbm(float u, float v, int period, int octaves, unsigned seed) {
    return fbm(u, v, period, period, octaves, seed);
}

// The edges may be given in falling order, as several painters do: with e0 = 0.015 and e1 = 0, x =
// 0 gives 1 and x = 0.015 gives 0. They must differ, since their difference is the divisor.
float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// Channels may leave 0..1 while a painter works on them, because Bitmap::set clamps at the end.
// They are stored as they stand, with no conversion from linear light.
struct Rgb {
    float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}
Rgb scale(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}

// Calls f(u, v, x, y) for each pixel and stores its colour as opaque. Coordinates are taken at
// pixel centres, so u and v stay strictly between 0 and 1 and a floor of u * 4 cannot reach 4. The
// side is clamped, so the image may differ in size from what was asked.
template <class F>
Bitmap paint(int n, F&& f) {
    n = std::clamp(n, 4, 4096);
    Bitmap img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (float(x) + 0.5f) / float(n), v = (float(y) + 0.5f) / float(n);
            Rgb c = f(u, v, x, y);
            img.set(x, y, c.r, c.g, c.b, 1.0f);
        }
    return img;
}

// ---- surface textures ----

Bitmap makePlaster(int n) {
    return paint(n, [](float u, float v, int, int) {
        Rgb base{0.60f, 0.57f, 0.51f};
        // This one noise drives both the stains and their rings, so the rings at 0.57 follow the
        // stains' outlines, which begin at 0.56.
        float large = fbm(u, v, 2, 5, 11);
        float stain = smoothstep(0.56f, 0.78f, large);
        Rgb c = mix(base, Rgb{0.40f, 0.33f, 0.23f}, stain * 0.6f);
        c = scale(c, 1.0f + (fbm(u, v, 6, 3, 14) - 0.5f) * 0.12f);
        // rings left by old water stains
        float ring = smoothstep(0.015f, 0.0f, std::fabs(large - 0.57f)) * 0.2f;
        c = scale(c, 1.0f - ring);
        float grain = fbm(u, v, 48, 2, 12) - 0.5f;
        c = scale(c, 1.0f + grain * 0.16f);
        // The ridge peaks at 1 where the noise crosses 0.5, which draws thin winding lines. Cracks
        // start to show above 0.965, where the noise is within 0.0175 of 0.5.
        float ridge = 1.0f - std::fabs(2.0f * fbm(u, v, 5, 4, 13) - 1.0f);
        float cracked = smoothstep(0.55f, 0.7f, fbm(u, v, 2, 3, 15));  // cracks only in patches
        c = scale(c, 1.0f - 0.5f * cracked * smoothstep(0.965f, 0.995f, ridge));
        return c;
    });
}

Bitmap makeWood(int n) {
    return paint(n, [](float u, float v, int, int) {
        const int planks = 4;
        float px = u * planks;
        int plank = int(std::floor(px));
        float fx = px - float(plank);
        float tone = hash2(plank, 7, 21);
        float warp = fbm(u, v, 2, 3, 4, 22);
        // Five bands run across each board; the noise bends them and the board's own tone shifts
        // their phase, so neighbours do not line up. The cube below narrows the peaks into thin
        // dark lines.
        float grain = 0.5f + 0.5f * std::sin(2 * mathf::kPi * (fx * 5.0f + warp * 4.0f + tone * 3.0f));
        grain = std::pow(grain, 3.0f);
        Rgb dark{0.16f, 0.09f, 0.05f}, light{0.33f, 0.20f, 0.11f};
        Rgb c = mix(dark, light, 0.35f + 0.4f * tone);
        c = mix(c, scale(dark, 0.8f), grain * 0.55f);
        c = scale(c, 1.0f + (fbm(u, v, 16, 64, 2, 23) - 0.5f) * 0.25f);
        // seams between the boards and one butt joint per board
        c = scale(c, mix(0.35f, 1.0f, smoothstep(0.0f, 0.012f, std::min(fx, 1.0f - fx))));
        float joint = hash2(plank, 3, 24);
        float dv = std::fabs(v - joint);
        // Distance round the tile, so a joint near the top also darkens the bottom edge: v = 0.98
        // and a joint at 0.03 are 0.95 apart directly, but 0.05 round the edge.
        dv = std::min(dv, 1.0f - dv);
        c = scale(c, mix(0.4f, 1.0f, smoothstep(0.0f, 0.006f, dv)));
        return c;
    });
}

Bitmap makeConcrete(int n) {
    return paint(n, [](float u, float v, int x, int y) {
        float g = 0.42f + (fbm(u, v, 4, 5, 31) - 0.5f) * 0.22f + (fbm(u, v, 64, 2, 32) - 0.5f) * 0.08f;
        Rgb c{g, g * 0.99f, g * 0.96f};
        float wet = smoothstep(0.5f, 0.72f, fbm(u, v, 3, 4, 33));
        c = mix(c, Rgb{g * 0.55f, g * 0.58f, g * 0.62f}, wet * 0.8f);
        // Chosen by pixel, not by u and v, so about 1.5 % of pixels are pores at whatever size is
        // painted, and their pattern differs between sizes.
        if (hash2(x, y, 34) < 0.015f) c = scale(c, 0.55f);  // pores
        return c;
    });
}

Bitmap makeTiles(int n) {
    return paint(n, [](float u, float v, int, int) {
        const int count = 4;
        float tu = u * count, tv = v * count;
        int ix = int(std::floor(tu)), iy = int(std::floor(tv));
        float fx = tu - float(ix), fy = tv - float(iy);
        // Distance to the nearest side of the tile, from 0 at the border to 0.5 in the middle.
        // Grout takes the outer 0.035, and the bevel below darkens from 0.12 towards it, by up to
        // 18 %.
        float edge = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
        float grime = fbm(u, v, 3, 4, 41);
        if (edge < 0.035f) {
            Rgb grout{0.22f, 0.21f, 0.17f};
            return scale(grout, 0.8f + 0.4f * grime);
        }
        float tone = hash2(ix, iy, 42);
        Rgb c = mix(Rgb{0.62f, 0.66f, 0.60f}, Rgb{0.74f, 0.75f, 0.69f}, tone);
        c = scale(c, 1.0f - 0.18f * smoothstep(0.12f, 0.035f, edge));  // bevel
        c = scale(c, 1.0f + (fbm(u, v, 32, 2, 43) - 0.5f) * 0.06f);
        c = mix(c, Rgb{0.30f, 0.28f, 0.20f}, smoothstep(0.55f, 0.8f, grime) * 0.6f);
        return c;
    });
}

Bitmap makeMetal(int n) {
    return paint(n, [](float u, float v, int, int) {
        // Two cells across against 96 down stretch the noise into long streaks along u, which read
        // as brush marks.
        float brushed = fbm(u, v, 2, 96, 3, 51);
        float g = 0.30f + (brushed - 0.5f) * 0.10f + (fbm(u, v, 6, 3, 52) - 0.5f) * 0.08f;
        Rgb c{g, g * 1.02f, g * 1.07f};
        float r = fbm(u, v, 4, 5, 53);
        float rust = smoothstep(0.52f, 0.66f, r);
        Rgb rustColour = mix(Rgb{0.30f, 0.13f, 0.05f}, Rgb{0.48f, 0.24f, 0.09f}, fbm(u, v, 32, 2, 54));
        return mix(c, rustColour, rust);
    });
}

Bitmap makePaper(int n) {
    return paint(n, [](float u, float v, int, int) {
        Rgb c{0.85f, 0.81f, 0.69f};
        c = scale(c, 1.0f + (fbm(u, v, 2, 96, 2, 61) - 0.5f) * 0.05f + (fbm(u, v, 64, 2, 62) - 0.5f) * 0.04f);
        float stain = smoothstep(0.6f, 0.8f, fbm(u, v, 2, 4, 63));
        c = mix(c, Rgb{0.62f, 0.52f, 0.34f}, stain * 0.45f);
        // `line` is 0.5 at the border between two of the 16 rows and 0 midway. The rule is drawn
        // where it is within 0.04 of 0.5, so the one at v = 0 is completed by the pixels near v =
        // 1 when the paper tiles.
        float line = std::fabs(std::fmod(v * 16.0f, 1.0f) - 0.5f);
        c = mix(c, Rgb{0.52f, 0.58f, 0.70f}, smoothstep(0.04f, 0.0f, std::fabs(line - 0.5f)) * 0.35f);
        return c;
    });
}

Bitmap makeDirt(int n) {
    return paint(n, [](float u, float v, int, int) {
        float f = fbm(u, v, 6, 5, 71);
        Rgb c = mix(Rgb{0.14f, 0.10f, 0.07f}, Rgb{0.30f, 0.23f, 0.16f}, f);
        float stones = fbm(u, v, 24, 2, 72);
        // The narrow range 0.68 to 0.74 gives stones fairly sharp edges, where the soil's colours
        // blend over the noise's full range.
        c = mix(c, Rgb{0.34f, 0.31f, 0.27f}, smoothstep(0.68f, 0.74f, stones) * 0.8f);
        c = scale(c, 1.0f - 0.35f * smoothstep(0.55f, 0.75f, fbm(u, v, 3, 3, 73)));  // damp patches
        return c;
    });
}

// ---- sprites ----

Bitmap makeWhite(int n) {
    n = std::clamp(n, 1, 256);
    Bitmap img(n, n);
    // Fills the alpha bytes too, so the square is opaque.
    std::fill(img.rgba.begin(), img.rgba.end(), 255);
    return img;
}

// Paints white and puts the shape in alpha alone. `r` is 0 at the centre, 1 at the middle of a
// side and about 1.41 in the corners; the second argument is 1/n, half a pixel in those units. The
// lower clamp of 4 matters to makeCircle: its fade from 0.72 ends at 1 - 1/n, which is 0.75 for n
// = 4 but would fall below 0.72 for 3.
template <class Alpha>
Bitmap makeRound(int n, Alpha&& alpha) {
    n = std::clamp(n, 4, 1024);
    Bitmap img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (float(x) + 0.5f) / float(n) * 2 - 1, dy = (float(y) + 0.5f) / float(n) * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            img.set(x, y, 1, 1, 1, alpha(r, 1.0f / float(n)));
        }
    return img;
}

Bitmap makeCircle(int n) {
    // Solid out to 0.72, then a soft fade that ends half a pixel inside the image: at n = 64 it
    // reaches 0 at about 0.984.
    return makeRound(n, [](float r, float px) { return 1.0f - smoothstep(0.72f, 1.0f - px, r); });
}

Bitmap makeRing(int n) {
    return makeRound(n, [](float r, float px) {
        // The two edges multiply into a band. At n = 128 it is solid from about 0.836 to 0.924;
        // the terms in px widen the fades of small rings so their edges stay smooth.
        float outer = 1.0f - smoothstep(0.94f - 2 * px, 1.0f - px, r);
        float inner = smoothstep(0.78f, 0.82f + 2 * px, r);
        return outer * inner;
    });
}

// The generated images, by name. Add a line here (or call registerImageGenerator) for another one.
std::map<std::string, ImageRecipe>& recipes() {
    // Filled at first use, so generators can be registered during start-up in whatever order.
    // Callers hold registryMutex for as long as they use the map or an iterator into it.
    static std::map<std::string, ImageRecipe> g = [] {
        std::map<std::string, ImageRecipe> r;
        const std::pair<const char*, ImageRecipe> builtIn[] = {
            {"plaster", {makePlaster, 256, 0, paintingDigest()}},
            {"wood", {makeWood, 256, 0, paintingDigest()}},
            {"concrete", {makeConcrete, 256, 0, paintingDigest()}},
            {"tiles", {makeTiles, 256, 0, paintingDigest()}},
            {"metal", {makeMetal, 256, 0, paintingDigest()}},
            {"paper", {makePaper, 256, 0, paintingDigest()}},
            {"dirt", {makeDirt, 256, 0, paintingDigest()}},
            {"white", {makeWhite, 8, 0, paintingDigest()}},
            {"circle", {makeCircle, 64, 0, paintingDigest()}},
            {"ring", {makeRing, 128, 0, paintingDigest()}},
        };
        for (auto& [name, recipe] : builtIn)
            r[name] = recipe;
        return r;
    }();
    return g;
}

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// ---- what was made: shared in memory while held, kept on disk ----

std::atomic<long> gPainted{0};

// Weak pointers let an image be shared without keeping it alive: it goes when its last user lets
// go. The pair is the name and the size, so one picture at two sizes has two entries. The mutex
// guards `root` as well.
struct Made {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, std::weak_ptr<const Bitmap>> held;
    std::string root;
};
Made& made() {
    static Made m;
    return m;
}

// A kept image: "GLOAMIMG", its width and height, the key it was kept under and a checksum of its
// pixels (each 8 bytes, little-endian as the machine writes them), then the pixels.
constexpr char kMagic[8] = {'G', 'L', 'O', 'A', 'M', 'I', 'M', 'G'};
// Written and read as raw bytes: 8 + 4 + 4 + 8 + 8 = 32, with no padding. If the layout changes,
// the magic should change too, so that files kept earlier are turned down rather than misread.
struct KeptHeader {
    char magic[8];
    std::uint32_t width, height;
    std::uint64_t key, checksum;
};
constexpr int kMaxKeptSide = 4096;

// Takes the mutex of Made, which is not recursive, so it must not be called with that lock held.
// The root is copied, and later disk work needs no lock.
CacheFolder imageFolder() {
    Made& m = made();
    std::lock_guard lock(m.mutex);
    return CacheFolder(m.root, "images", "IMAGES: the image cache", "pictures are painted every run");
}

// The size is part of the text, so "wood" at 256 and at 512 have separate files, and a new digest
// leads to new file names rather than overwriting old ones.
std::uint64_t keyOf(const ImageRecipe& recipe, const std::string& name, int size) {
    const std::string text = recipe.digest + "/" + name + "/" + std::to_string(size);
    return fnv1a(text.data(), text.size());
}

bool readAll(int fd, void* into, size_t n) {
    auto* p = static_cast<char*>(into);
    while (n > 0) {
        // One read may bring less than was asked, hence the loop. An end of file before n bytes
        // counts as failure, as does an error.
        const ssize_t got = ::read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const void* from, size_t n) {
    const auto* p = static_cast<const char*>(from);
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put <= 0) return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

// Null for whatever does not check out, which generatedImage answers by painting again. The key
// inside the file is compared as well as the name, so a file copied under another key's name is
// refused.
std::shared_ptr<Bitmap> readKept(const CacheFolder& folder, std::uint64_t key) {
    constexpr off_t kMaxBytes = off_t(sizeof(KeptHeader)) + off_t(kMaxKeptSide) * kMaxKeptSide * 4;
    FileDescriptor file(folder.openToRead(hex64(key) + ".img", kMaxBytes));
    if (!file.ok()) return nullptr;
    KeptHeader h{};
    if (!readAll(file.fd, &h, sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key ||
        h.width == 0 || h.height == 0 || h.width > kMaxKeptSide || h.height > kMaxKeptSide)
        return nullptr;
    struct stat st {};
    const size_t bytes = size_t(h.width) * size_t(h.height) * 4;
    // The size must match exactly: 256 x 256 pixels make 32 + 262144 = 262176 bytes. Checking
    // before the Bitmap is made keeps a short file with large sides in its header from claiming up
    // to 64 MiB.
    if (::fstat(file.fd, &st) != 0 || size_t(st.st_size) != sizeof h + bytes) return nullptr;
    auto img = std::make_shared<Bitmap>(int(h.width), int(h.height));
    if (!readAll(file.fd, img->rgba.data(), bytes) || fnv1a(img->rgba.data(), bytes) != h.checksum)
        return nullptr;
    return img;
}

// Applies the limits readKept applies, so nothing is stored that would be refused later. The
// result of the write is ignored: a failure costs another painting in a later run.
void keep(const CacheFolder& folder, std::uint64_t key, const Bitmap& img) {
    if (img.empty() || img.width > kMaxKeptSide || img.height > kMaxKeptSide ||
        img.rgba.size() != size_t(img.width) * size_t(img.height) * 4)
        return;
    KeptHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.width = std::uint32_t(img.width);
    h.height = std::uint32_t(img.height);
    h.key = key;
    h.checksum = fnv1a(img.rgba.data(), img.rgba.size());
    folder.write(hex64(key) + ".img", [&](int fd) {
        return writeAll(fd, &h, sizeof h) && writeAll(fd, img.rgba.data(), img.rgba.size());
    });
}

// A slash inside the name is allowed, so "ui/heart" reaches a subfolder. Two dots in a row are
// refused anywhere, even in "a..b".
bool safeName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    if (name.find("..") != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name[0] == '/') return false;
    return true;
}

}  // namespace

const char* paintingDigest() {
    return GLOAM_ART_DIGEST;
}

void registerImageGenerator(const std::string& name, ImageRecipe recipe) {
    if (recipe.size <= 0) recipe.size = 256;
    std::lock_guard<std::mutex> lock(registryMutex());
    recipes()[name] = std::move(recipe);
    // what an earlier generator of that name made is not this one's
    Made& m = made();
    // Taken while registryMutex is held. generatedImage takes the two one after the other and
    // never both, so they cannot deadlock; code that needs both should keep this order.
    std::lock_guard held(m.mutex);
    // Entries for that name go at every size. Images already handed out live on with their
    // holders, and files on disk stay, so a replacement that paints differently needs a different
    // digest.
    for (auto it = m.held.begin(); it != m.held.end();)
        it = it->first.first == name ? m.held.erase(it) : std::next(it);
}

void registerImageGenerator(const std::string& name, ImageGenerator generator, int defaultSize) {
    // The empty digest is what keeps the image off the disk.
    registerImageGenerator(name, ImageRecipe{std::move(generator), defaultSize, 0, ""});
}

bool hasImageGenerator(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    return recipes().count(name) != 0;
}

bool generatedImageSize(const std::string& name, int& width, int& height) {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = recipes().find(name);
    if (it == recipes().end()) return false;
    width = it->second.size;
    // A height of 0 in the recipe means square.
    height = it->second.height > 0 ? it->second.height : it->second.size;
    return true;
}

std::shared_ptr<const Bitmap> generatedImage(const std::string& name, int size) {
    ImageRecipe recipe;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = recipes().find(name);
        if (it == recipes().end()) return nullptr;
        // Copied so that the painter runs without the lock; a slow painter then holds nobody up,
        // and one that asks for another generated image does not deadlock.
        recipe = it->second;
    }
    const int n = size > 0 ? size : recipe.size;
    Made& m = made();
    const auto id = std::make_pair(name, n);
    {
        std::lock_guard lock(m.mutex);
        if (auto held = m.held[id].lock()) return held;
    }
    std::shared_ptr<Bitmap> img;
    const bool kept = !recipe.digest.empty();
    const std::uint64_t key = kept ? keyOf(recipe, name, n) : 0;
    if (kept) img = readKept(imageFolder(), key);
    if (!img) {
        img = std::make_shared<Bitmap>(recipe.paint(n));
        ++gPainted;
        // The painter ran, so it has been counted, but an empty result is neither shared nor kept,
        // and the next request paints again.
        if (img->empty()) return nullptr;
        if (kept) keep(imageFolder(), key, *img);
    }
    std::lock_guard lock(m.mutex);
    // Two threads may both miss and both paint. The later one drops its own copy here so that
    // callers share one image; both paintings stay in the count.
    if (auto other = m.held[id].lock()) return other;  // made meanwhile on another thread
    m.held[id] = img;
    return img;
}

bool generateImage(const std::string& name, Bitmap& out, int size) {
    auto img = generatedImage(name, size);
    if (!img) return false;
    // A full copy of the pixels, so the caller may change them without touching the shared image.
    out = *img;
    return true;
}

long paintedImageCount() {
    return gPainted;
}

void setImageCacheRoot(std::string root) {
    Made& m = made();
    std::lock_guard lock(m.mutex);
    // Takes effect at the next imageFolder call; images already in memory are unaffected.
    m.root = std::move(root);
}

namespace {
// <root>/<folder>/<name>.png when anything stands there, else the generated image. With `out`
// null, only whether the image can be had and its size: a file's header is read, nothing is painted.
bool findImage(const std::string& root, const char* folder, const char* what, const std::string& name,
               Bitmap* out, int& w, int& h, std::string& error) {
    if (!safeName(name)) {
        error = std::string("no ") + what + " named \"" + name + "\": a " + what +
                " is named by its file name under " + root + "/" + folder;
        return false;
    }
    std::string file = std::string(folder) + "/" + name + ".png";
    // Once something stands at that path there is no falling back: a file that cannot be read or
    // decoded is an error, so a broken override shows itself instead of being hidden by the
    // generated image.
    if (assetPresent(root, file)) {
        std::string bytes;
        if (readAssetFile(root, file, bytes, error) != FileRead::Ok) return false;
        return decodeFileBytes(root + "/" + file, bytes, out, w, h, error);
    }
    // The checking branch reports the recipe's stated size and cannot tell whether the painter
    // will succeed.
    if (out ? generateImage(name, *out) : generatedImageSize(name, w, h)) {
        if (out) w = out->width, h = out->height;
        return true;
    }
    error = std::string("no ") + what + " named \"" + name + "\": no " + root + "/" + file +
            " and no generated image of that name";
    return false;
}

// A sprite whose pixels are read from its file, or made by name, when first asked for.
class MadeSprite final : public Sprite {
  public:
    MadeSprite(std::string root, const std::string& name, int w, int h)
        : Sprite(name, w, h), root_(std::move(root)) {}

  private:
    std::shared_ptr<const std::vector<unsigned char>> makePixels() const override {
        if (!assetPresent(root_, "sprites/" + name() + ".png")) {
            auto img = generatedImage(name());
            if (!img) return nullptr;
            // The aliasing constructor points at the vector inside the Bitmap while sharing
            // ownership of the whole Bitmap, so the pixels last as long as the sprite's data is
            // held.
            return std::shared_ptr<const std::vector<unsigned char>>(img, &img->rgba);  // shared, not copied
        }
        Bitmap img;
        std::string error;
        int w = 0, h = 0;
        // The file is read again here, since making the sprite took just its size from the header.
        // The reason for a failure is dropped, and the caller sees null.
        if (!findImage(root_, "sprites", "sprite", name(), &img, w, h, error)) return nullptr;
        return std::make_shared<const std::vector<unsigned char>>(std::move(img.rgba));
    }
    std::string root_;
};
}  // namespace

bool loadTexture(const std::string& assetsRoot, const std::string& name, Bitmap& out, std::string& error) {
    int w = 0, h = 0;
    return findImage(assetsRoot, "textures", "texture", name, &out, w, h, error);
}

bool checkTexture(const std::string& assetsRoot, const std::string& name, std::string& error) {
    int w = 0, h = 0;
    return findImage(assetsRoot, "textures", "texture", name, nullptr, w, h, error);
}

void registerSpriteProvider(Assets& assets) {
    // Both callbacks keep this pointer, so the Assets object must stay at the same address and
    // outlive them. They ask it for its root at each call rather than storing a copy.
    Assets* a = &assets;
    assets.setProvider(AssetKind::Sprite,
                       [a](const std::string& name, std::string& error) -> std::shared_ptr<const Asset> {
                           int w = 0, h = 0;
                           if (!findImage(a->root(), "sprites", "sprite", name, nullptr, w, h, error))
                               return nullptr;
                           return std::make_shared<MadeSprite>(a->root(), name, w, h);
                       });
    assets.setTextureCheck(
        [a](const std::string& name, std::string& error) { return checkTexture(a->root(), name, error); });
}

}  // namespace gloam
