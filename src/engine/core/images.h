// Images on the CPU: PNG files read and written through stb, and the images the game makes by name
// (surface textures such as "plaster" and "wood", UI sprites such as "circle"), so that it ships
// without downloaded art. A PNG of the same name under assets/textures (for textures) or
// assets/sprites (for sprites) overrides the generated image.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace gloam {

// RGBA, 8 bits a channel, rows from the top of the image down (as image files store them).
struct Bitmap {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    unsigned char* at(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    void set(int x, int y, float r, float g, float b, float a = 1.0f);
};

// Decodes a PNG (or any format stb_image reads) into RGBA; false with `error` saying why.
bool decodeImage(const unsigned char* data, size_t size, Bitmap& out, std::string& error);
// Reads an image file; errors name the file.
bool loadImageFile(const std::string& path, Bitmap& out, std::string& error);
// Writes a PNG; errors name the file.
bool writePng(const std::string& path, const Bitmap& image, std::string& error);

// The next smaller level of a texture: half the width and height (at least 1), each pixel the
// average of the two by two above it in linear light, its alpha averaged as it stands. Empty when
// `image` is a single pixel.
Bitmap halvedSrgb(const Bitmap& image);

// ---- generated images ----
//
// Each generated image is made once: painted at its first use (never when a scene only names it),
// shared while anything holds it, and kept in the image cache on disk (<cache>/gloam/images), so
// that a machine paints it once and every later run reads it back. A kept file is used only when
// it is whole and ours (its key and a checksum of its pixels match); anything else is painted anew.

// Makes an image of about `size` x `size` pixels. Surface textures must tile seamlessly.
using ImageGenerator = std::function<Bitmap(int size)>;

// How a generated image is made.
struct ImageRecipe {
    ImageGenerator paint;
    int size = 256;  // what it is painted at unless asked otherwise: its width
    int height = 0;  // its height at that size, when it is not square
    // A digest of the code that paints it. With one, what it paints is kept in the image cache under
    // a key of the digest, the name and the size, so a change to the painting makes new keys.
    std::string digest;
};
// The build's digest of the game's own painting code (this file's images and the painted art).
const char* paintingDigest();
// Adds (or replaces) a generator. Other parts of the game add theirs with one line:
//   registerImageGenerator("scare_face", {makeScareFace, 512, 0, paintingDigest()});
void registerImageGenerator(const std::string& name, ImageRecipe recipe);
// A generator of square images that is not kept on disk (it is still made only once a run).
void registerImageGenerator(const std::string& name, ImageGenerator generator, int defaultSize = 256);
bool hasImageGenerator(const std::string& name);
// The width and height of the generated image at its usual size, without making it.
bool generatedImageSize(const std::string& name, int& width, int& height);
// The generated image at `size` (its usual size when 0): shared, read back from the image cache, or
// painted. Null when no generator has that name or it made nothing.
std::shared_ptr<const Bitmap> generatedImage(const std::string& name, int size = 0);
// The same, copied into `out`. False when no generator has that name.
bool generateImage(const std::string& name, Bitmap& out, int size = 0);
// How many images this run has painted (those read back or shared are not painted).
long paintedImageCount();
// The image cache's root folder: the cache folder of the game's data folder, set as a world is made
// (empty until then, and when the data folder has no cache of the game's: nothing is kept on disk).
void setImageCacheRoot(std::string root);

// A surface texture: <assetsRoot>/textures/<name>.png when anything stands there, else the
// generated image of that name.
bool loadTexture(const std::string& assetsRoot, const std::string& name, Bitmap& out, std::string& error);
// Whether loadTexture would give an image, at the cost of a file's header: nothing is decoded
// whole or painted.
bool checkTexture(const std::string& assetsRoot, const std::string& name, std::string& error);

// AssetKind::Sprite: <assets>/sprites/<name>.png, else a generated image by name ("white", "circle",
// "ring", and whatever was registered). A sprite is had at the cost of a file's header or a name's
// lookup; its pixels are read or made when they are first asked for. It also gives the assets
// their texture check (checkTexture), which the scene loader runs on every material's texture.
void registerSpriteProvider(Assets& assets);

}  // namespace gloam
