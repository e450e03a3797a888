// Images on the CPU: PNG files read and written through stb, and the images the game makes by name
// at load (surface textures such as "plaster" and "wood", UI sprites such as "circle"), so that it
// ships without downloaded art. A PNG of the same name under assets/textures (for textures) or
// assets/sprites (for sprites) overrides the generated image.
#pragma once

#include <functional>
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

// ---- generated images ----

// Makes an image of about `size` x `size` pixels. Surface textures must tile seamlessly.
using ImageGenerator = std::function<Bitmap(int size)>;

// Adds (or replaces) a generator. Other parts of the game add theirs with one line:
//   registerImageGenerator("scare_face", makeScareFace);
void registerImageGenerator(const std::string& name, ImageGenerator generator, int defaultSize = 256);
bool hasImageGenerator(const std::string& name);
// The generated image, at its default size when `size` is 0. False when no generator has that name.
bool generateImage(const std::string& name, Bitmap& out, int size = 0);

// A surface texture: <assetsRoot>/textures/<name>.png when anything stands there, else the
// generated image of that name.
bool loadTexture(const std::string& assetsRoot, const std::string& name, Bitmap& out, std::string& error);
// Whether loadTexture would give an image, at the cost of a file's header: nothing is decoded
// whole or painted.
bool checkTexture(const std::string& assetsRoot, const std::string& name, std::string& error);

// AssetKind::Sprite: <assets>/sprites/<name>.png, else a generated image by name ("white", "circle",
// "ring", and whatever was registered). It also gives the assets their texture check
// (checkTexture), which the scene loader runs on every material's texture.
void registerSpriteProvider(Assets& assets);

}  // namespace gloam
