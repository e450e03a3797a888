// The desktop front end: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 where the
// desktop profile is not to be had), touches and the mouse as fingers, the keyboard on the HUD,
// the 3-D view and the UI drawn each frame, frame pacing at the target frame rate, screenshots
// and frame statistics.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/app/app.h"
#include "engine/app/input_script.h"
#include "engine/app/keyboard_hud.h"
#include "engine/app/system_services.h"
#include "engine/core/images.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_renderer.h"
#include "engine/scene/scene_manager.h"

namespace gloam {

namespace {

using WallClock = std::chrono::steady_clock;

KeyCode keyOf(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return KeyCode(int(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return KeyCode(int(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;  // a phone's back button
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_F11:
            return KeyCode::F11;
        default:
            return KeyCode::None;
    }
}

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
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");  // SIGINT and SIGTERM arrive as a quit event
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("no window can be opened (") + SDL_GetError() +
                    "); use --headless, or run under a display (xvfb-run -a -s \"-screen 0 1280x720x24\")";
            return false;
        }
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

    // A window position (points, y down) as screen pixels with the origin at the bottom left.
    Vector2 fromWindow(float x, float y) const {
        float sx = windowW > 0 ? float(drawableW) / float(windowW) : 1.0f;
        float sy = windowH > 0 ? float(drawableH) / float(windowH) : 1.0f;
        return {x * sx, float(drawableH) - y * sy};
    }
    // A finger position (0..1 of the window, y down).
    Vector2 fromTouch(float x, float y) const {
        return {x * float(drawableW), (1.0f - y) * float(drawableH)};
    }

    void toggleFullscreen() {
        bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        updateSize();
    }
};

// SDL fingers get the game's finger ids: the lowest one free, 0 for the first finger down.
class FingerIds {
  public:
    int down(SDL_TouchID touch, SDL_FingerID finger) {
        auto key = std::make_pair(touch, finger);
        if (auto it = ids_.find(key); it != ids_.end()) return it->second;
        int id = 0;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [k, v] : ids_)
                if (v == id) taken = true;
            if (!taken) break;
        }
        ids_[key] = id;
        return id;
    }
    int find(SDL_TouchID touch, SDL_FingerID finger) const {
        auto it = ids_.find(std::make_pair(touch, finger));
        return it == ids_.end() ? -1 : it->second;
    }
    void up(SDL_TouchID touch, SDL_FingerID finger) { ids_.erase(std::make_pair(touch, finger)); }
    std::vector<int> all() const {
        std::vector<int> out;
        for (auto& [k, v] : ids_)
            out.push_back(v);
        return out;
    }
    void clear() { ids_.clear(); }

  private:
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> ids_;
};

InputField* focusedField(World& world) {
    for (auto* f : world.componentsOf<InputField>())
        if (f->isFocused() && f->isActiveAndEnabled()) return f;
    return nullptr;
}

// The frame time split, averaged over a second and printed with --stats.
struct StatsPrinter {
    WallClock::time_point since = WallClock::now();
    int frames = 0;
    double frameMs = 0, updateMs = 0, sceneMs = 0, uiMs = 0, effectsMs = 0;
    long long drawCalls = 0, triangles = 0;

    void add(double frame, double update, const FrameStats& s) {
        ++frames;
        frameMs += frame;
        updateMs += update;
        sceneMs += s.sceneMs;
        uiMs += s.uiMs;
        effectsMs += s.effectsMs;
        drawCalls += s.drawCalls;
        triangles += s.triangles;
        double elapsed = std::chrono::duration<double>(WallClock::now() - since).count();
        if (elapsed < 1.0) return;
        double n = frames;
        std::printf(
            "stats: %.1f fps, frame %.2f ms (update %.2f, scene %.2f, ui %.2f, effects %.2f ms), %.0f draw "
            "calls, "
            "%.0f triangles\n",
            n / elapsed, frameMs / n, updateMs / n, sceneMs / n, uiMs / n, effectsMs / n,
            double(drawCalls) / n, double(triangles) / n);
        std::fflush(stdout);
        *this = StatsPrinter{};
    }
};

bool writeScreenshot(Renderer& renderer, const std::string& path, std::string& error) {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    if (!renderer.readPixels(rgba, w, h) || w <= 0 || h <= 0) {
        error = path + ": the frame could not be read back";
        return false;
    }
    Bitmap image(w, h);
    image.rgba = std::move(rgba);
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;  // the screen is opaque
    return writePng(path, image, error);
}

}  // namespace

int runWindowed(const AppOptions& o) {
    Window win;
    std::string error;
    if (!win.open(o.width, o.height, error)) {
        std::fprintf(stderr, "gloam: %s\n", error.c_str());
        return 2;
    }

    WorldSetup s;
    s.headless = false;
    s.dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    s.assetsDir = o.assetsDir.empty() ? findAssetsDir() : o.assetsDir;
    s.seed = o.seed;
    s.echoLog = true;
    auto world = makeWorld(s);
    world->setScreenSize(win.drawableW, win.drawableH);
    auto* sm = static_cast<SceneManager*>(world->sceneModule());
    auto* system = static_cast<DesktopSystem*>(&world->system());

    Renderer renderer;
    renderer.setAssetsDir(s.assetsDir);
    renderer.setSyncedTimings(o.stats);  // each part of the frame timed whole, rasterising included
    if (!renderer.init(error)) {
        std::fprintf(stderr, "gloam: the renderer cannot start: %s\n", error.c_str());
        return 1;
    }
    UiRenderer ui;
    if (!ui.init(error)) {
        std::fprintf(stderr, "gloam: the UI cannot start: %s\n", error.c_str());
        return 1;
    }
    for (auto& w : ui.warnings())
        world->log().error("UI: " + w);

    std::string scene = o.scene.empty() ? (sm->buildList().empty() ? "" : sm->buildList().front()) : o.scene;
    if (sm->indexOf(scene) < 0) {
        std::fprintf(stderr, "gloam: scene \"%s\" is not in the build list (%s/scenes/index.json)\n",
                     scene.c_str(), s.assetsDir.c_str());
        return 2;
    }
    InputDriver driver(*world);
    if (!o.inputScript.empty()) {
        std::ifstream f(o.inputScript);
        if (!f) {
            std::fprintf(stderr, "gloam: %s: cannot be read\n", o.inputScript.c_str());
            return 2;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        std::vector<InputCommand> cmds;
        if (!parseInputScript(ss.str(), o.inputScript, cmds, error)) {
            std::fprintf(stderr, "gloam: %s\n", error.c_str());
            return 1;
        }
        driver.setScript(std::move(cmds), o.inputScript);
    }
    if (o.monkey >= 0) driver.setMonkey(o.seed);
    if (!o.recordFile.empty() && !driver.setRecord(o.recordFile, error)) {
        std::fprintf(stderr, "gloam: %s\n", error.c_str());
        return 2;
    }
    auto problems = sm->openNow(scene);
    if (!problems.empty()) {
        for (auto& p : problems)
            std::fprintf(stderr, "%s\n", p.c_str());
        return 1;
    }

    // A screenshot or a scripted run is reproducible: a fixed frame time, and no waiting when
    // only the picture matters.
    bool fixedStep = !o.screenshot.empty() || !o.inputScript.empty() || o.monkey >= 0;
    bool unpaced = !o.screenshot.empty();
    long long frames = o.frames;
    if (!o.screenshot.empty() && frames < 0) frames = 1;

    KeyboardHud hud;
    FingerIds fingers;
    StatsPrinter stats;
    bool mouseDown = false;
    bool textInput = false;
    bool grabbed = false;
    SDL_StopTextInput();
    int rc = 0;
    auto last = WallClock::now();
    auto flushStore = [&] {
        if (auto* st = world->storeModule()) st->flush();
    };
    auto releaseEverything = [&] {
        hud.releaseAll(driver);
        for (int id : fingers.all())
            driver.fingerUp(id);
        fingers.clear();
        if (mouseDown) driver.fingerUp(-1);
        mouseDown = false;
        for (int k = 1; k < int(KeyCode::Count); ++k)
            if (world->input().key(KeyCode(k))) driver.keyEvent(KeyCode(k), false);
    };

    for (long long frame = 1; frames < 0 || frame <= frames; ++frame) {
        auto frameStart = WallClock::now();
        Input& input = world->input();
        input.beginFrame();
        bool quit = false;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                case SDL_APP_TERMINATING:
                    quit = true;
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                case SDL_APP_DIDENTERBACKGROUND:
                    flushStore();
                    break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        ev.window.event == SDL_WINDOWEVENT_RESIZED) {
                        win.updateSize();
                        world->setScreenSize(win.drawableW, win.drawableH);
                    } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        releaseEverything();  // keys and buttons released elsewhere must not stay held
                    } else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                        flushStore();
                    }
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    bool down = ev.type == SDL_KEYDOWN;
                    KeyCode k = keyOf(ev.key.keysym.scancode);
                    if (k == KeyCode::None) break;
                    if (k == KeyCode::F11) {
                        if (down && !ev.key.repeat) {
                            win.toggleFullscreen();
                            world->setScreenSize(win.drawableW, win.drawableH);
                        }
                        break;
                    }
                    if (ev.key.repeat) {
                        // a held Backspace goes on deleting; other repeats change nothing
                        if (k == KeyCode::Backspace)
                            if (InputField* f = focusedField(*world)) f->backspace();
                        break;
                    }
                    driver.keyEvent(k, down);
                    hud.setKey(k, down);
                    break;
                }
                case SDL_TEXTINPUT:
                    input.addTextInput(ev.text.text);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                    Vector2 p = win.fromWindow(float(ev.button.x), float(ev.button.y));
                    if (ev.button.button == SDL_BUTTON_LEFT) {
                        // the mouse is one finger, id -1
                        if (down && !mouseDown) driver.fingerDown(-1, p);
                        if (!down && mouseDown) {
                            driver.fingerMove(-1, p);
                            driver.fingerUp(-1);
                        }
                        mouseDown = down;
                    } else {
                        input.setMouseButton(ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2, down);
                    }
                    break;
                }
                case SDL_MOUSEMOTION: {
                    if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                    Vector2 p = win.fromWindow(float(ev.motion.x), float(ev.motion.y));
                    if (mouseDown)
                        driver.fingerMove(-1, p);
                    else
                        input.setMousePosition(p);
                    break;
                }
                case SDL_FINGERDOWN:
                    driver.fingerDown(fingers.down(ev.tfinger.touchId, ev.tfinger.fingerId),
                                      win.fromTouch(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_FINGERMOTION: {
                    int id = fingers.find(ev.tfinger.touchId, ev.tfinger.fingerId);
                    if (id >= 0) driver.fingerMove(id, win.fromTouch(ev.tfinger.x, ev.tfinger.y));
                    break;
                }
                case SDL_FINGERUP: {
                    int id = fingers.find(ev.tfinger.touchId, ev.tfinger.fingerId);
                    if (id < 0) break;
                    driver.fingerMove(id, win.fromTouch(ev.tfinger.x, ev.tfinger.y));
                    driver.fingerUp(id);
                    fingers.up(ev.tfinger.touchId, ev.tfinger.fingerId);
                    break;
                }
                default:
                    break;
            }
        }
        if (quit) break;

        hud.update(*world, driver);
        if (!driver.beforeFrame()) {
            if (driver.failed()) {
                std::fprintf(stderr, "gloam: %s\n", driver.error().c_str());
                rc = 1;
            }
            if (!driver.quitRequested()) break;
        }

        // the keyboard of the system (a phone's on-screen one) only while a field takes text
        bool wantText = focusedField(*world) != nullptr;
        if (wantText != textInput) {
            if (wantText)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
            textInput = wantText;
        }
        // A locked cursor stays in the window; it stays visible, since on the desktop the mouse
        // is the finger that presses the HUD.
        if (system->cursorLocked() != grabbed) {
            grabbed = system->cursorLocked();
            SDL_SetWindowGrab(win.window, grabbed ? SDL_TRUE : SDL_FALSE);
        }

        auto now = WallClock::now();
        float dt = fixedStep ? o.dt : std::chrono::duration<float>(now - last).count();
        if (!fixedStep) dt = mathf::clamp(dt, 1e-4f, 0.1f);  // a stall (a dragged window) is no leap
        last = now;
        auto tickStart = WallClock::now();
        world->tick(dt);
        double updateMs = std::chrono::duration<double, std::milli>(WallClock::now() - tickStart).count();

        renderer.render(*world, win.drawableW, win.drawableH);
        ui.render(*world, win.drawableW, win.drawableH);
        renderer.noteUiTime(ui.stats().cpuMs);

        std::string shot = driver.takeScreenshotRequest();
        if (!o.screenshot.empty() && frame == frames) shot = o.screenshot;
        if (!shot.empty()) {
            if (writeScreenshot(renderer, shot, error)) {
                std::printf("gloam: wrote %s (frame %lld)\n", shot.c_str(), frame);
            } else {
                std::fprintf(stderr, "gloam: %s\n", error.c_str());
                rc = 1;
            }
        }
        SDL_GL_SwapWindow(win.window);
        world->endFrame();

        if (o.stats)
            stats.add(std::chrono::duration<double, std::milli>(WallClock::now() - frameStart).count(),
                      updateMs, renderer.stats());
        if (driver.quitRequested() || system->quitRequested()) break;

        // pacing: 9999 (or anything from 1000 up, or 0 and less) means as fast as it goes
        int target = system->targetFrameRate();
        if (!unpaced && target > 0 && target < 1000) {
            auto until = frameStart + std::chrono::duration_cast<WallClock::duration>(
                                          std::chrono::duration<double>(1.0 / target));
            // sleep most of the wait, then spin the last moment for an even pace
            auto coarse = until - std::chrono::milliseconds(2);
            if (WallClock::now() < coarse) std::this_thread::sleep_until(coarse);
            while (WallClock::now() < until)
                std::this_thread::yield();
        }
    }
    flushStore();
    ui.release();
    gl::releaseHelpers();
    return rc;
}

}  // namespace gloam
