// The browser's front end (emscripten): SDL2 on the page's canvas with a WebGL 2 context, touches
// as fingers, the keyboard on the HUD, one frame for each animation frame of the browser.
//
// The page (tools/web/page.js) holds the store's folder: before main it takes the game's lock
// (a second tab of the game does not get it), mounts IDBFS on /data and reads it. This front end
// opens the store there and tells the page after every frame whose changes were committed; the
// page writes the folder back at most about once a second, and at once when it is hidden (it calls
// gloam_web_flush first). A tab without the lock, or a browser without IndexedDB, plays on a store
// that is never written back, and the page says so.
//
// For tests, two exported functions read the game (docs/web.md):
//   gloam_web_object(name) -> JSON of the active object of that name, or "" when there is none
//   gloam_web_frame()      -> the number of frames run
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>

#include "engine/app/app.h"
#include "engine/app/frame_stats.h"
#include "engine/app/input_script.h"
#include "engine/app/keyboard_hud.h"
#include "engine/app/sdl_input.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/sqlite_store.h"
#include "engine/ui/ui_system.h"

namespace gloam {

namespace {

struct WebGame {
    SDL_Window* window = nullptr;
    std::unique_ptr<World> world;
    std::unique_ptr<InputDriver> driver;
    Renderer renderer;
    UiRenderer ui;
    KeyboardHud hud;
    FingerIds fingers;
    bool touched = false;  // once a finger was seen, the mouse events the browser adds are ignored
    bool mouseDown = false;
    int width = 1, height = 1;
    double last = 0;
    long long frame = 0;
    std::unique_ptr<StatsPrinter> stats;  // with --stats (the page's address ends in "?stats")
    float fixedDt = 1.0f / 60.0f;
};
WebGame* gGame = nullptr;

void canvasSize(int& w, int& h) {
    emscripten_get_canvas_element_size("#canvas", &w, &h);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
}

Vector2 fromTouch(float x, float y) {
    return {x * float(gGame->width), (1.0f - y) * float(gGame->height)};
}

Vector2 fromMouse(int x, int y) {
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    return fromTouch(float(x / cssW), float(y / cssH));
}

void pumpEvents() {
    WebGame& g = *gGame;
    InputDriver& d = *g.driver;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_FINGERDOWN:
                g.touched = true;
                d.fingerDown(g.fingers.down(ev.tfinger.touchId, ev.tfinger.fingerId),
                             fromTouch(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_FINGERMOTION: {
                int id = g.fingers.find(ev.tfinger.touchId, ev.tfinger.fingerId);
                if (id >= 0) d.fingerMove(id, fromTouch(ev.tfinger.x, ev.tfinger.y));
                break;
            }
            case SDL_FINGERUP: {
                int id = g.fingers.find(ev.tfinger.touchId, ev.tfinger.fingerId);
                if (id < 0) break;
                d.fingerMove(id, fromTouch(ev.tfinger.x, ev.tfinger.y));
                d.fingerUp(id);
                g.fingers.up(ev.tfinger.touchId, ev.tfinger.fingerId);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (g.touched || ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
                    break;
                bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                Vector2 p = fromMouse(ev.button.x, ev.button.y);
                if (down && !g.mouseDown) d.fingerDown(-1, p);  // the mouse is one finger, id -1
                if (!down && g.mouseDown) {
                    d.fingerMove(-1, p);
                    d.fingerUp(-1);
                }
                g.mouseDown = down;
                break;
            }
            case SDL_MOUSEMOTION:
                if (!g.touched && g.mouseDown && ev.motion.which != SDL_TOUCH_MOUSEID)
                    d.fingerMove(-1, fromMouse(ev.motion.x, ev.motion.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyCode k = keyOf(ev.key.keysym.scancode);
                if (k == KeyCode::None || k == KeyCode::F11 || ev.key.repeat) break;
                d.keyEvent(k, ev.type == SDL_KEYDOWN);
                g.hud.setKey(k, ev.type == SDL_KEYDOWN);
                break;
            }
            case SDL_TEXTINPUT:
                g.world->input().addTextInput(ev.text.text);
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_HIDDEN ||
                    ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    g.hud.releaseAll(d);  // what was held when the page went away is let go
                    for (int id : g.fingers.all())
                        d.fingerUp(id);
                    g.fingers.clear();
                }
                break;
            default:
                break;
        }
    }
}

void runFrame() {
    WebGame& g = *gGame;
    World& world = *g.world;
    int w = 0, h = 0;
    canvasSize(w, h);
    if (w != g.width || h != g.height) {
        g.width = w;
        g.height = h;
        world.setScreenSize(w, h);
    }
    const double frameStart = emscripten_get_now();
    world.input().beginFrame();
    pumpEvents();
    g.hud.update(world, *g.driver);
    g.driver->beforeFrame();

    double now = emscripten_get_now() / 1000.0;
    // With --stats the frame time is fixed (as in a scripted desktop run), so the frames compare.
    float dt = g.stats      ? g.fixedDt
               : g.last > 0 ? mathf::clamp(float(now - g.last), 1e-4f, 0.1f)
                            : 1.0f / 60.0f;
    g.last = now;
    const double tickStart = emscripten_get_now();
    world.tick(dt);
    const double updateMs = emscripten_get_now() - tickStart;
    g.renderer.render(world, w, h);
    g.ui.render(world, w, h);
    g.renderer.noteUiTime(g.ui.stats().cpuMs);
    if (g.stats) g.stats->add(emscripten_get_now() - frameStart, updateMs, g.renderer.stats());

    auto* store = dynamic_cast<SqliteStore*>(world.storeModule());
    bool changes = store && store->pendingChanges() > 0;
    world.endFrame();
    if (changes && store->pendingChanges() == 0)
        EM_ASM({
            if (Module.gloamStoreChanged) Module.gloamStoreChanged();
        });
    if (++g.frame == 1)
        EM_ASM({
            if (Module.gloamFirstFrame) Module.gloamFirstFrame();
        });
}

// The page's word on the store's folder: "ok", "elsewhere" (another tab has the game) or
// "unavailable" (no IndexedDB here).
std::string storeState() {
    char buf[32] = {};
    EM_ASM({ stringToUTF8(String(Module.gloamStoreState || "unavailable"), $0, 32); }, buf);
    return buf;
}

}  // namespace

int runWindowed(const AppOptions& o) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // a finger is a finger, not also the mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "gloam: SDL cannot start: %s\n", SDL_GetError());
        return 2;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    auto* g = new WebGame;  // lives as long as the page
    gGame = g;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    g->window = SDL_CreateWindow("Gloam", 0, 0, int(cssW), int(cssH),
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = g->window ? SDL_GL_CreateContext(g->window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "gloam: no WebGL 2 context: %s\n", SDL_GetError());
        EM_ASM({
            if (Module.gloamFailed) Module.gloamFailed("webgl2");
        });
        return 2;
    }
    gl::detectDialect();
    canvasSize(g->width, g->height);

    std::string state = storeState();
    WorldSetup s;
    s.headless = false;
    s.dataDir = state == "unavailable" ? "/memory" : "/data";
    s.assetsDir = "/assets";
    s.seed = o.seedGiven ? o.seed : std::uint64_t(emscripten_get_now());
    s.echoLog = true;
    g->world = makeWorld(s);
    World& world = *g->world;
    world.setScreenSize(g->width, g->height);
    if (auto* store = dynamic_cast<SqliteStore*>(world.storeModule()); store && !store->persistent())
        EM_ASM({
            if (Module.gloamNotice) Module.gloamNotice("store");
        });

    std::string error;
    g->renderer.setAssetsDir(s.assetsDir);
    if (!g->renderer.init(error) || !g->ui.init(error, FontOptions{{s.assetsDir + "/fonts"}})) {
        std::fprintf(stderr, "gloam: the renderer cannot start: %s\n", error.c_str());
        EM_ASM({
            if (Module.gloamFailed) Module.gloamFailed("renderer");
        });
        return 1;
    }
    for (auto& w : g->ui.warnings())
        world.log().error("UI: " + w);

    auto* sm = static_cast<SceneManager*>(world.sceneModule());
    std::string scene = sm->buildList().empty() ? "" : sm->buildList().front();
    g->driver = std::make_unique<InputDriver>(world);
    if (o.stats) g->stats = std::make_unique<StatsPrinter>();
    g->fixedDt = o.dt;
    auto problems = sm->openNow(scene);
    for (auto& p : problems)
        std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty()) return 1;
    emscripten_set_main_loop(runFrame, 0, 1);  // never returns
    return 0;
}

}  // namespace gloam

using namespace gloam;

// Commits what the store holds; the page calls it before it writes the folder back on hiding.
extern "C" EMSCRIPTEN_KEEPALIVE void gloam_web_flush() {
    if (gGame && gGame->world)
        if (auto* store = gGame->world->storeModule()) store->flush();
}

// The frames run so far.
extern "C" EMSCRIPTEN_KEEPALIVE int gloam_web_frame() {
    return gGame ? int(gGame->frame) : 0;
}

// The active object of that name as JSON: {"position":[x,y,z],"rotation":[x,y,z]} in world units
// and degrees, and for a UI
// element also "screen":[x,y], its centre in CSS pixels from the canvas's top left. "" when no
// active object has that name.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gloam_web_object(const char* name) {
    static std::string out;
    out.clear();
    if (!gGame || !gGame->world || !name) return out.c_str();
    World& world = *gGame->world;
    GameObject* go = world.find(name);
    if (!go) return out.c_str();
    Vector3 p = go->transform().position();
    Vector3 r = go->transform().eulerAngles();
    char buf[256];
    std::snprintf(buf, sizeof buf, "{\"position\":[%.9g,%.9g,%.9g],\"rotation\":[%.9g,%.9g,%.9g]",
                  double(p.x), double(p.y), double(p.z), double(r.x), double(r.y), double(r.z));
    out = buf;
    if (GameObject* ui = findActiveUiObject(world, name)) {
        Vector2 c = screenCentre(*ui);
        double cssW = 1, cssH = 1;
        emscripten_get_element_css_size("#canvas", &cssW, &cssH);
        double sx = cssW / gGame->width, sy = cssH / gGame->height;
        std::snprintf(buf, sizeof buf, ",\"screen\":[%.2f,%.2f]", c.x * sx, (gGame->height - c.y) * sy);
        out += buf;
    }
    out += "}";
    return out.c_str();
}
