// A game controller through SDL's own game controller path, as a window hands its events on: an
// SDL virtual controller plugged in and pulled out in the middle of a run, its stick and buttons
// playing the level, and the game's rumbles reaching its motors.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/app/sdl_input.h"
#include "game/menus/PauseMenuController.h"
#include "game/register.h"
#include "support/harness.h"

namespace gloam {
namespace {

struct Rumbled {
    Uint16 low, high;
};
std::vector<Rumbled> gRumbles;

int onRumble(void*, Uint16 low, Uint16 high) {
    gRumbles.push_back({low, high});
    return 0;
}

class SdlPad : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        opts.headless = true;
        opts.scene = "Arena";
        opts.dataDir = dir.path();
        opts.assetsDir = test::assetsDir();
        opts.testScenesDir = test::testScenesDir();
        opts.scripts = {registerGameScripts};
        WorldSetup setup = setupFor(opts);
        setup.echoLog = false;
        session = std::make_unique<RunSession>(opts, setup);
        ASSERT_EQ(session->start(), 0);
        input = std::make_unique<SdlInput>(*session);
        input->setSize(1280, 720, 1280, 720);
        gRumbles.clear();
    }
    void TearDown() override {
        if (joystick) SDL_JoystickClose(joystick);
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        input.reset();
        if (session) session->finish();
        session.reset();
        SDL_Quit();
    }

    // A controller plugged in: SDL's virtual one, with a mapping of its own.
    void plugIn() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        desc.Rumble = onRumble;
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(device);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    void pullOut() {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
        device = -1;
    }
    // One frame: SDL's events of the moment handed on, then the session's frame.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            session->beginFrame();
            SDL_JoystickUpdate();
            SDL_Event ev;
            while (SDL_PollEvent(&ev))
                input->handle(ev);
            session->frame();
        }
    }
    World& world() { return session->world(); }
    Vector3 player() { return world().find("_FPSPlayer")->transform().position(); }

    test::TempDir dir;
    AppOptions opts;
    std::unique_ptr<RunSession> session;
    std::unique_ptr<SdlInput> input;
    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(SdlPad, AControllerPluggedInMidRunPlaysAndLetsGoWhenPulledOut) {
    frames(60);
    EXPECT_FALSE(world().input().padConnected());
    plugIn();
    frames(2);
    ASSERT_TRUE(world().input().padConnected()) << "the added controller was opened";
    ASSERT_TRUE(input->pads().any());

    // the left stick pushed forward walks the player
    Vector3 from = player();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    frames(40);
    EXPECT_GT(Vector2::distance({player().x, player().z}, {from.x, from.z}), 2.0f);
    EXPECT_TRUE(world().find("Joystick")->getComponent<Joystick>()->held());

    // pulled out while pushed: the finger on the joystick lifts, and the player stops
    pullOut();
    frames(3);
    EXPECT_FALSE(world().input().padConnected());
    EXPECT_FALSE(input->pads().any());
    EXPECT_FALSE(world().find("Joystick")->getComponent<Joystick>()->held());
    Vector3 stopped = player();
    frames(20);
    EXPECT_LT(Vector2::distance({player().x, player().z}, {stopped.x, stopped.z}), 0.05f);

    // plugged in again: its Start pauses
    plugIn();
    frames(2);
    ASSERT_TRUE(world().input().padConnected());
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    frames(1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 0);
    frames(3);
    GameObject* pause = world().find("PauseMenu");
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->getComponent<PauseMenuController>()->InPause);
}

TEST_F(SdlPad, TheGamesRumblesShakeThePluggedInController) {
    frames(2);
    world().system().vibrate(0.5f, 120);  // no controller: nothing to shake, nothing breaks
    EXPECT_TRUE(gRumbles.empty());
    plugIn();
    frames(2);
    world().system().vibrate(0.5f, 120);
    ASSERT_EQ(gRumbles.size(), 1u);
    EXPECT_NEAR(gRumbles[0].low, 32767, 2);
    EXPECT_NEAR(gRumbles[0].high, 32767, 2);
}

}  // namespace
}  // namespace gloam
