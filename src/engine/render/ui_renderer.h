// Draws the UI over the 3-D view: every canvas active in the scene by rising sortingOrder, each
// with its subtree in hierarchy order (later siblings on top), only objects active in the scene
// and enabled graphics. Images (simple, or filled horizontally, vertically or radially from their
// origin), texts through the glyph atlas of Font, buttons with a pressed look, sliders, dropdowns
// with their open list, input fields with a caret, the on-screen joystick's ring and handle, and
// frame-rate counters.
//
// Positions are screen pixels with the origin at the bottom left, as Transform::screenRect()
// gives them; the renderer draws into whatever framebuffer is bound.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/text/font.h"
#include "platform/ui.h"

namespace gloam {

class World;

// The filled part of a filled image as triangles (three points each) in the unit square, x right
// and y up: horizontal and vertical fills from their origin side, radial ones turning from their
// origin, clockwise or not, over `amount` (0..1) of their 90, 180 or 360 degrees.
std::vector<Vector2> fillTriangles(Image::FillMethod method, int origin, float amount, bool clockwise);

class UiRenderer {
  public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // With the GL context current: compiles the shaders and finds the fonts. False with `error`
    // saying what failed (a shader's log, or the font package to install).
    bool init(std::string& error, const FontOptions& fonts = {});
    // Problems that do not stop the UI (a missing CJK font).
    const std::vector<std::string>& warnings() const;
    // Draws the World's UI over what the framebuffer holds; `width` x `height` in pixels.
    void render(World& world, int width, int height);
    // Frees the GL objects (the context must still be current); the destructor does it too.
    void release();

    struct Stats {
        int drawCalls = 0;
        long long triangles = 0;
        int elements = 0;       // scene objects whose graphics were drawn
        int glyphs = 0;         // characters drawn
        int missingGlyphs = 0;  // of them, drawn as boxes for want of a font
        double cpuMs = 0;
    };
    // Of the last render().
    const Stats& stats() const;
    // The frame rate the counters show, measured between render() calls.
    int measuredFps() const;
    Font& font();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gloam
