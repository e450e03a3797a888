// SDL's events into a run session as a window hands them on: a click or a tap whose down and up
// both come between two frames (a slow frame, a quick thumb) still presses the control.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/app/sdl_input.h"
#include "engine/ui/ui_system.h"
#include "game/register.h"
#include "support/harness.h"

namespace gloam {
namespace {

SDL_Event mouse(Uint32 type, Vector2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(at.x);
    e.button.y = int(720 - at.y);  // SDL counts from the top
    return e;
}

SDL_Event finger(Uint32 type, Vector2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = at.x / 1280.0f;
    e.tfinger.y = 1.0f - at.y / 720.0f;
    return e;
}

TEST(SdlTaps, ClicksAndTapsBetweenTwoFramesPressTheirControls) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    test::TempDir dir;
    AppOptions opts;
    opts.headless = true;
    opts.scene = "Arena";
    opts.dataDir = dir.path();
    opts.assetsDir = test::assetsDir();
    opts.testScenesDir = test::testScenesDir();
    opts.scripts = {registerGameScripts};
    WorldSetup setup = setupFor(opts);
    setup.echoLog = false;
    RunSession session(opts, setup);
    ASSERT_EQ(session.start(), 0);
    SdlInput input(session);
    input.setSize(1280, 720, 1280, 720);
    auto frame = [&](std::initializer_list<SDL_Event> events) {
        session.beginFrame();
        for (const SDL_Event& e : events)
            input.handle(e);
        session.frame();
    };
    frame({});
    World& world = session.world();
    int crouches = 0;
    GameObject& crouch = *world.find("CrouchButton");
    crouch.getComponent<Button>()->onClick.addListener([&] { ++crouches; });
    Vector2 at = screenCentre(crouch);

    // three clicks of the mouse at five frames a second: all in one frame's events
    frame({mouse(SDL_MOUSEBUTTONDOWN, at), mouse(SDL_MOUSEBUTTONUP, at), mouse(SDL_MOUSEBUTTONDOWN, at),
           mouse(SDL_MOUSEBUTTONUP, at), mouse(SDL_MOUSEBUTTONDOWN, at), mouse(SDL_MOUSEBUTTONUP, at)});
    for (int i = 0; i < 6; ++i)
        frame({});
    EXPECT_EQ(crouches, 3);

    // a thumb's 80 ms tap on the pause button between two frames of a slow level
    Vector2 pause = screenCentre(*world.find("PauseButton"));
    frame({finger(SDL_FINGERDOWN, pause), finger(SDL_FINGERUP, pause)});
    frame({});
    EXPECT_TRUE(world.find("PauseCanvas") != nullptr) << "the tap paused the game";
    session.finish();
    SDL_Quit();
}

}  // namespace
}  // namespace gloam
