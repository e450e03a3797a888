// The screen of the SDL front ends (the desktop's window and the browser's canvas): the renderer
// and the UI drawing the session's frames into the window's GL context.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "engine/app/session.h"
#include "engine/core/images.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_renderer.h"

namespace gloam {

class SdlScreen final : public FramePresenter {
  public:
    // The window's GL context is current.
    explicit SdlScreen(SDL_Window* window) : window_(window) {}
    ~SdlScreen() override {
        ui_.release();
        gl::releaseHelpers();
    }
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    // Starts the renderer (its quality levels from the session's assets) and the UI with these
    // fonts; the UI's warnings go to the world's log. False with `error` saying what did not start.
    bool start(RunSession& session, const FontOptions& fonts, std::string& error) {
        renderer_.setAssetsDir(session.assetsDir());
        std::string why;
        if (!renderer_.init(why)) {
            error = "the renderer cannot start: " + why;
            return false;
        }
        if (!ui_.init(why, fonts)) {
            error = "the UI cannot start: " + why;
            return false;
        }
        for (auto& w : ui_.warnings())
            session.world().log().error("UI: " + w);
        return true;
    }
    Renderer& renderer() { return renderer_; }
    // The drawable's size in pixels.
    void setSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    void draw(World& world) override {
        renderer_.render(world, width_, height_);
        ui_.render(world, width_, height_);
        renderer_.noteUiTime(ui_.stats().cpuMs);
        if (overlay) overlay();
    }
    bool readFrame(Bitmap& out) override {
        out = Bitmap{};
        return renderer_.readPixels(out.rgba, out.width, out.height);
    }
    void present() override { SDL_GL_SwapWindow(window_); }
    FrameStats stats() const override { return renderer_.stats(); }

    std::function<void()> overlay;  // drawn over the game (the level builders' tools)

  private:
    SDL_Window* window_;
    Renderer renderer_;
    UiRenderer ui_;
    int width_ = 1, height_ = 1;
};

}  // namespace gloam
