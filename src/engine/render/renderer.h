// The 3-D renderer: every enabled camera of the World in rising depth, each with the image effects
// on its object, into the window's default framebuffer. The UI (UiRenderer) draws after it into the
// same framebuffer.
//
// A camera's frame: the draw list (the static pieces in their batches, batches.h, and the other
// renderers one by one; culled and sorted), the camera light's shadow map, the scene pass (each
// pixel lit by the lights of its cluster of the view, clusters.h) and the image effects
// (effects.h).
//
// Call order for a frame, with the GL context current:
//   renderer.render(world, w, h);       // resets the frame's draw counters, draws the cameras
//   ui.draw(world, w, h);               // then renderer.noteUiTime(ms)
//   renderer.readPixels(...)            // optional: a screenshot of what is in the back buffer
//   swap
//
// render() leaves the GL state plain for the UI: the default framebuffer bound with a viewport of
// the whole drawable, depth test, blending and face culling off, no program or vertex array bound.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace gloam {

class World;

struct FrameStats {
    double sceneMs = 0;    // CPU time of the 3-D view (culling, sorting, GL calls) in render()
    double effectsMs = 0;  // CPU time of the image effects and the final blit in render()
    double uiMs = 0;       // as noted by noteUiTime()
    double prepareMs = 0;  // our own CPU work in render(): gathering, culling, sorting, lights (no GL calls)
    // GPU time of the 3-D view (shadow and scene passes) and of the image effects, from timer
    // queries of a frame a few frames back (the GPU runs behind); 0 where the driver has no timers.
    double gpuSceneMs = 0;
    double gpuEffectsMs = 0;
    int drawCalls = 0;  // this frame so far (3-D, effects and UI)
    long long triangles = 0;
    int shadowDrawCalls = 0;  // of the draw calls, those of the shadow map
    int passes = 0;           // of the draw calls, full-screen passes of the image effects
    int cameras = 0;          // cameras drawn
    int visibleMeshes = 0;    // mesh renderers that passed culling (those of a batch: with the batch)
    int culledMeshes = 0;
    int batches = 0;  // of the draw calls, batches of static pieces (scene and shadow)
    int lights = 0;   // lights used this frame
    int qualityLevel = 0;
    float renderScale = 1;
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // With the GL context current: compiles the shaders and makes the shared resources. On failure
    // returns false with `error` saying what failed (a shader's compile log, a missing extension).
    bool init(std::string& error);
    // Draws every enabled camera active in the scene, in rising depth, with its image effects.
    // `width` x `height` is the drawable size in pixels. With no camera the frame is cleared black.
    void render(World& world, int width, int height);
    // Stats of the current frame (call after the UI drew, before the next render()).
    FrameStats stats() const;
    void noteUiTime(double ms);
    // Reads the back buffer (what render() and the UI drew) as RGBA rows, top row first, as an
    // image file wants them. False when nothing was rendered yet or GL failed.
    bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height);

    // Quality levels from assets/quality.json (loaded by init from `assetsDir`); the World's
    // system service chooses the level, the renderer follows it each frame, and its brightness
    // too: a gamma on the 3-D view (not the HUD) in the effects' last pass, none at 1.
    void setAssetsDir(const std::string& dir);
    // Renders at this quality level whatever the World's system service says (tools, benchmarks);
    // -1 (the default) follows the World.
    void forceQualityLevel(int index);
    // Static pieces merged into batches (on by default). Off, every mesh renderer is drawn on its
    // own: for comparing the two in tests and benchmarks.
    void setBatching(bool on);
    // For measuring under a software rasteriser, where the GPU's work is done by the CPU behind the
    // calls: with this on, render() waits for the GL work at its start, where the scene ends and where
    // the image effects end, so that sceneMs and effectsMs each hold the whole cost of their part.
    // Off by default (the waits cost the overlap of CPU and GPU).
    void setSyncedTimings(bool on);
    // The faint film grain over every frame (0 .. 0.2; 0.012 by default, 0 for none). The grain
    // moves with the World's frame count.
    void setFilmGrain(float amount);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gloam
