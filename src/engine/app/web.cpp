// The browser's front end (emscripten): SDL2 on the page's canvas with a WebGL 2 context, pumping
// the run session (engine/app/session.h) once for each animation frame of the browser: SDL's input
// through the shared SdlInput (touches as fingers, the mouse events the browser adds to them left
// out), the canvas's size, and the frame drawn by the shared SdlScreen.
//
// A rumble the game asks for goes to navigator.vibrate.
//
// The page (tools/web/page.js) holds the store's folder: before main it takes the game's lock
// (a second tab of the game does not get it), mounts IDBFS on /data and reads it. The game opens
// the store there and tells the page after every frame whose changes were committed; the page
// writes the folder back at most about once a second, and at once when it is hidden (it calls
// gloam_web_flush first, which sends the session to the background). A tab without the lock, or
// a browser without IndexedDB, plays on a store that is never written back, and the page says so.
//
// For tests, two exported functions read the game (docs/web.md):
//   gloam_web_object(name) -> JSON of the active object of that name, or "" when there is none
//   gloam_web_frame()      -> the number of frames run
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/sdl_input.h"
#include "engine/app/sdl_screen.h"
#include "engine/app/session.h"
#include "engine/app/system_services.h"
#include "engine/store/sqlite_store.h"
#include "engine/ui/ui_system.h"

namespace gloam {

namespace {

// The page's game: its canvas, the session and what pumps it.
struct Page {
    SDL_Window* window = nullptr;
    std::unique_ptr<RunSession> session;
    std::unique_ptr<SdlScreen> screen;
    std::unique_ptr<SdlInput> input;
    int cssW = 0, cssH = 0, width = 0, height = 0;  // the canvas in CSS pixels and in pixels
};
Page* gPage = nullptr;

// The canvas's sizes, handed on when they changed (the browser's window turned or resized).
void followCanvas(Page& p) {
    double cssWide = 0, cssHigh = 0;
    emscripten_get_element_css_size("#canvas", &cssWide, &cssHigh);
    int cssW = int(cssWide), cssH = int(cssHigh), w = 0, h = 0;
    emscripten_get_canvas_element_size("#canvas", &w, &h);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (cssW == p.cssW && cssH == p.cssH && w == p.width && h == p.height) return;
    p.cssW = cssW;
    p.cssH = cssH;
    p.width = w;
    p.height = h;
    p.input->setSize(cssW, cssH, w, h);
    p.screen->setSize(w, h);
    p.session->resize(w, h);
    // What a notch or rounded corners take, from the page in CSS pixels (its env(safe-area-inset-*)),
    // and the pixels per inch: a phone's CSS pixel is about 1/160 inch (a desktop's 1/96).
    double scale = cssW > 0 ? double(w) / cssW : 1;
    double in[5] = {};
    for (int i = 0; i < 5; ++i)
        in[i] = EM_ASM_DOUBLE({ return Module.gloamScreen ? +Module.gloamScreen()[$0] || 0 : 0; }, i);
    p.session->world().setSafeAreaInsets(
        {float(in[0] * scale), float(in[1] * scale), float(in[2] * scale), float(in[3] * scale)});
    p.session->setDisplayDpi(float(in[4] * scale));
}

// One animation frame of the browser.
void pageFrame() {
    Page& p = *gPage;
    RunSession& session = *p.session;
    if (!session.running()) {
        emscripten_cancel_main_loop();
        session.finish();
        return;
    }
    followCanvas(p);
    session.beginFrame();
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
        p.input->handle(ev);
    p.input->updateTextInput();
    session.frame();
    if (session.storeCommitted())
        EM_ASM({
            if (Module.gloamStoreChanged) Module.gloamStoreChanged();
        });
    if (session.framesPlayed() == 1)
        EM_ASM({
            if (Module.gloamFirstFrame) Module.gloamFirstFrame();
        });
}

// Tells the page that the game cannot start, and why ("webgl2", "renderer", "scene").
void failed(const char* why) {
    EM_ASM(
        {
            if (Module.gloamFailed) Module.gloamFailed(UTF8ToString($0));
        },
        why);
}

// The page's word on the store's folder: "ok", "elsewhere" (another tab has the game) or
// "unavailable" (no IndexedDB here).
std::string storeState() {
    char buf[32] = {};
    EM_ASM({ stringToUTF8(String(Module.gloamStoreState || "unavailable"), $0, 32); }, buf);
    return buf;
}

}  // namespace

int runWindowed(const AppOptions& given) {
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
    auto* p = new Page;  // lives as long as the page
    gPage = p;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    p->window = SDL_CreateWindow("Gloam", 0, 0, int(cssW), int(cssH),
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!p->window || !SDL_GL_CreateContext(p->window)) {
        std::fprintf(stderr, "gloam: no WebGL 2 context: %s\n", SDL_GetError());
        failed("webgl2");
        return 2;
    }
    gl::detectDialect();

    AppOptions o = given;
    o.dataDir = storeState() == "unavailable" ? "/memory" : "/data";
    o.assetsDir = "/assets";
    p->session = std::make_unique<RunSession>(o);
    RunSession& session = *p->session;
    // A rumble shakes the phone where the browser can (navigator.vibrate takes only a length: a
    // weak rumble is a short one).
    session.wired().system->setRumbler([](const DesktopSystem::Rumble& r) {
        int ms = r.strength > 0 ? int(float(r.milliseconds) * std::min(1.0f, 0.25f + r.strength)) : 0;
        if (ms > 0)
            EM_ASM(
                {
                    if (navigator.vibrate) navigator.vibrate($0);
                },
                ms);
    });
    if (SqliteStore* store = session.wired().store; store && !store->persistent())
        EM_ASM({
            if (Module.gloamNotice) Module.gloamNotice("store");
        });
    p->screen = std::make_unique<SdlScreen>(p->window);
    p->screen->renderer().setSyncedTimings(o.stats);  // with ?stats each part of the frame is timed whole
    std::string error;
    if (!p->screen->start(session, FontOptions{{o.assetsDir + "/fonts"}}, error)) {
        std::fprintf(stderr, "gloam: %s\n", error.c_str());
        failed("renderer");
        return 1;
    }
    session.setPresenter(p->screen.get());
    p->input = std::make_unique<SdlInput>(session);
    p->input->setMouseAfterTouch(false);  // the browser adds a mouse event to every touch
    followCanvas(*p);
    if (int rc = session.start()) {
        failed("scene");
        return rc;
    }
    emscripten_set_main_loop(pageFrame, 0, 1);  // the browser paces the frames; never returns
    return 0;
}

}  // namespace gloam

using namespace gloam;

// The page is hidden (a phone locked or switched away) and may be closed without warning: the
// store reaches its folder before the page writes the folder back.
extern "C" EMSCRIPTEN_KEEPALIVE void gloam_web_flush() {
    if (gPage && gPage->session) gPage->session->background();
}

// The frames run so far.
extern "C" EMSCRIPTEN_KEEPALIVE int gloam_web_frame() {
    return gPage && gPage->session ? int(gPage->session->framesPlayed()) : 0;
}

// The active object of that name as JSON: {"position":[x,y,z],"rotation":[x,y,z]} in world units
// and degrees, and for a UI element also "screen":[x,y], its centre in CSS pixels from the
// canvas's top left. "" when no active object has that name.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gloam_web_object(const char* name) {
    static std::string out;
    out.clear();
    if (!gPage || !gPage->session || !name) return out.c_str();
    const Page& p = *gPage;
    World& world = p.session->world();
    GameObject* go = world.find(name);
    if (!go) return out.c_str();
    Vector3 pos = go->transform().position();
    Vector3 rot = go->transform().eulerAngles();
    char buf[256];
    std::snprintf(buf, sizeof buf, "{\"position\":[%.9g,%.9g,%.9g],\"rotation\":[%.9g,%.9g,%.9g]",
                  double(pos.x), double(pos.y), double(pos.z), double(rot.x), double(rot.y), double(rot.z));
    out = buf;
    if (GameObject* ui = findActiveUiObject(world, name)) {
        Vector2 c = screenCentre(*ui);
        double sx = double(p.cssW) / p.width, sy = double(p.cssH) / p.height;
        std::snprintf(buf, sizeof buf, ",\"screen\":[%.2f,%.2f]", c.x * sx, (p.height - c.y) * sy);
        out += buf;
    }
    out += "}";
    return out.c_str();
}
