// The desktop front end: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 where the
// desktop profile is not to be had), pumping the run session (engine/app/session.h): SDL's input
// through the shared SdlInput (game controllers and their rumble among it), the window's size,
// full screen and cursor grab, the 3-D view and the UI drawn and shown each frame, and the wait for
// the target frame rate.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "engine/app/app.h"
#include "engine/app/sdl_input.h"
#include "engine/app/sdl_screen.h"
#include "engine/app/session.h"
#include "engine/app/system_services.h"
#include "engine/render/gl.h"
#ifdef GLOAM_TOOLS
#include "engine/tools/overlay.h"
#endif

namespace gloam {

namespace {

using WallClock = std::chrono::steady_clock;

// The window, its context and the drawable's size in pixels.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int drawableW = 0, drawableH = 0;
    int windowW = 0, windowH = 0;

    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    bool open(int w, int h, std::string& error) {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // a finger is a finger, not also the mouse
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the stop signals are the run's own (app.h)
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("no window can be opened (") + SDL_GetError() +
                    "); use --headless, or run under a display (xvfb-run -a -s \"-screen 0 1280x720x24\")";
            return false;
        }
        // game controllers: those plugged in are announced as added, like those that come later
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            std::fprintf(stderr, "gloam: no game controllers: %s\n", SDL_GetError());
        auto attributes = [](bool es) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        };
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        std::string why;
        for (bool es : {false, true}) {
            attributes(es);
            window = SDL_CreateWindow("Gloam", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
            if (!window) {
                why = SDL_GetError();
                continue;
            }
            context = SDL_GL_CreateContext(window);
            if (context) break;
            why = SDL_GetError();
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (!context) {
            error = "no OpenGL 3.3 core or OpenGL ES 3.0 context: " + why;
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        // Frames are paced by the game's target frame rate, not by the display.
        SDL_GL_SetSwapInterval(0);
        gl::detectDialect();
        updateSize();
        return true;
    }

    void updateSize() {
        SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
        SDL_GetWindowSize(window, &windowW, &windowH);
        if (drawableW <= 0) drawableW = 1;
        if (drawableH <= 0) drawableH = 1;
    }

    void toggleFullscreen() {
        bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        updateSize();
    }
};

// Sleeps most of the wait, then spins the last moment for an even pace.
void waitUntil(WallClock::time_point until) {
    auto coarse = until - std::chrono::milliseconds(2);
    if (WallClock::now() < coarse) std::this_thread::sleep_until(coarse);
    while (WallClock::now() < until)
        std::this_thread::yield();
}

}  // namespace

int runWindowed(const AppOptions& o) {
    catchStopSignals();
    Window win;
    std::string error;
    if (!win.open(o.width, o.height, error)) {
        std::fprintf(stderr, "gloam: %s\n", error.c_str());
        return 2;
    }
    RunSession session(o);
    session.resize(win.drawableW, win.drawableH);
    // SDL 2 tells the DPI but no safe area: a phone's system keeps an SDL 2 window clear of the
    // notch, and --safe-area stands in for one here.
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(win.window), &ddpi, nullptr, nullptr) == 0)
        session.setDisplayDpi(ddpi);
    SdlScreen screen(win.window);
    screen.renderer().setSyncedTimings(o.stats);  // each part of the frame timed whole, rasterising included
    if (!screen.start(session, FontOptions{}, error)) {
        std::fprintf(stderr, "gloam: %s\n", error.c_str());
        return 1;
    }
    session.setPresenter(&screen);
    if (int rc = session.start()) return rc;

    SdlInput input(session);  // the game's rumbles shake the controller that plays
#ifdef GLOAM_TOOLS
    ToolsOverlay tools(session, win.window, win.context);
    if (tools.init(error)) {
        screen.overlay = [&] { tools.draw(); };
        tools.onTakeInput = [&] { input.focusLost(); };
        if (!o.consoleCommands.empty()) tools.run(o.consoleCommands);
    } else {
        session.world().log().error("TOOLS: " + error);
    }
#endif
    auto resized = [&] {
        input.setSize(win.windowW, win.windowH, win.drawableW, win.drawableH);
        screen.setSize(win.drawableW, win.drawableH);
        session.resize(win.drawableW, win.drawableH);
    };
    resized();
    bool grabbed = false;
    while (session.running()) {
        session.beginFrame();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
#ifdef GLOAM_TOOLS
            if (tools.handle(ev)) continue;
#endif
            if (input.handle(ev)) continue;
            if (ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                               ev.window.event == SDL_WINDOWEVENT_RESIZED)) {
                win.updateSize();
                resized();
            } else if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F11 &&
                       !ev.key.repeat) {
                win.toggleFullscreen();
                resized();
            }
        }
        input.updateTextInput();
        // A locked cursor stays in the window; it stays visible, since on the desktop the mouse
        // is the finger that presses the HUD.
        if (session.wired().system->cursorLocked() != grabbed) {
            grabbed = !grabbed;
            SDL_SetWindowGrab(win.window, grabbed ? SDL_TRUE : SDL_FALSE);
        }
#ifdef GLOAM_TOOLS
        tools.beforeFrame();
#endif
        session.frame();
        if (auto due = session.nextFrameDue(); due && session.running()) waitUntil(*due);
    }
    screen.overlay = nullptr;
    return session.finish();
}

}  // namespace gloam
