// The tools over the game in a window: F1 and the key under Escape open them; while the inspector
// is open a tap on the world picks what it shows there and never reaches the game; keys reach the
// game until a field of the tools takes the keyboard.
#ifdef GLOAM_TOOLS

#include <gtest/gtest.h>

#include "engine/app/sdl_input.h"
#include "engine/tools/overlay.h"
#include "render_fixture.h"
#include "tools/tools_fixture.h"

namespace gloam {
namespace {

SDL_Event key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    return e;
}

SDL_Event click(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    return e;
}

class Overlay : public test::ToolsFixture {
  protected:
    void SetUp() override {
        GLOAM_REQUIRE_GL();
        rtest::GlWindow& w = rtest::glWindow();
        writeScene("Probe", R"({"objects": [
            {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 1, 0],
             "components": [{"type": "Camera", "fieldOfView": 60}]},
            {"id": "crate", "name": "Crate", "position": [0, 1, 5], "scale": [2, 2, 2],
             "components": [{"type": "BoxCollider"}]}
        ]})");
        start("Probe", nullptr, false);
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(w.window, &dw, &dh);
        session->resize(dw, dh);
        overlay = std::make_unique<ToolsOverlay>(*session, w.window, w.context);
        std::string error;
        ASSERT_TRUE(overlay->init(error)) << error;
        input = std::make_unique<SdlInput>(*session);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w.window, &ww, &wh);
        input->setSize(ww, wh, dw, dh);
        centre = {ww / 2, wh / 2};
        overlay->onTakeInput = [this] {
            ++taken;
            input->focusLost();
        };
        session->world().afterTick = [this](World& world) {
            touched = touched || world.input().touchCount() > 0 || world.input().mouseButton(0);
            walked = walked || world.input().key(KeyCode::W);
        };
    }
    void TearDown() override {
        input.reset();
        overlay.reset();
    }
    // One frame of the window's pump with these events.
    std::vector<bool> frame(std::vector<SDL_Event> events) {
        std::vector<bool> tookThem;
        session->beginFrame();
        for (auto& ev : events) {
            bool took = overlay->handle(ev);
            tookThem.push_back(took);
            if (!took) input->handle(ev);
        }
        overlay->beforeFrame();
        session->frame();
        overlay->draw();
        return tookThem;
    }

    std::unique_ptr<ToolsOverlay> overlay;
    std::unique_ptr<SdlInput> input;
    struct {
        int x, y;
    } centre{};
    int taken = 0;
    bool touched = false, walked = false;
};

TEST_F(Overlay, ATapPicksOnlyWhileTheInspectorIsOpenAndNeverReachesTheGame) {
    // closed: the tap is the game's
    EXPECT_EQ(frame({click(centre.x, centre.y, true)}), std::vector<bool>{false});
    frame({click(centre.x, centre.y, false)});
    EXPECT_TRUE(touched);
    EXPECT_EQ(overlay->tools().inspector().selected(), nullptr);

    touched = false;
    EXPECT_EQ(frame({key(SDL_SCANCODE_F1, true), key(SDL_SCANCODE_F1, false)}),
              (std::vector<bool>{true, true}));
    EXPECT_TRUE(overlay->tools().inspectorOpen);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(frame({click(centre.x, centre.y, true)}), std::vector<bool>{true});
    frame({click(centre.x, centre.y, false)});
    frame({});
    ASSERT_NE(overlay->tools().inspector().selected(), nullptr);
    EXPECT_EQ(overlay->tools().inspector().selected()->name(), "Crate");
    EXPECT_FALSE(touched);
    // a tap on nothing lets the selection go
    frame({click(centre.x, 2, true), click(centre.x, 2, false)});
    EXPECT_EQ(overlay->tools().inspector().selected(), nullptr);

    // closed again, the pointer is the game's once more
    frame({key(SDL_SCANCODE_F1, true)});
    EXPECT_FALSE(overlay->tools().inspectorOpen);
    frame({click(centre.x, centre.y, true)});
    frame({click(centre.x, centre.y, false)});
    EXPECT_TRUE(touched);
}

TEST_F(Overlay, KeysReachTheGameUntilTheConsoleTakesThem) {
    EXPECT_EQ(frame({key(SDL_SCANCODE_F1, true)}), std::vector<bool>{true});
    EXPECT_EQ(frame({key(SDL_SCANCODE_W, true)}), std::vector<bool>{false});
    EXPECT_TRUE(walked);
    frame({key(SDL_SCANCODE_W, false)});

    // the key under Escape opens the console; its own character is not typed
    walked = false;
    EXPECT_EQ(frame({key(SDL_SCANCODE_GRAVE, true), text("`")}), (std::vector<bool>{true, true}));
    frame({});
    frame({});
    EXPECT_EQ(frame({key(SDL_SCANCODE_W, true), text("w"), key(SDL_SCANCODE_W, false)}),
              (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(walked);
    // what is typed runs before the next frame (a key's press and release in frames of their own,
    // as a hand makes them)
    frame({key(SDL_SCANCODE_BACKSPACE, true)});
    frame({key(SDL_SCANCODE_BACKSPACE, false)});
    frame({text("s"), text("t"), text("a"), text("t"), text("s")});
    frame({key(SDL_SCANCODE_RETURN, true)});
    frame({key(SDL_SCANCODE_RETURN, false)});
    frame({});
    EXPECT_TRUE(session->statsOn());
    EXPECT_EQ(overlay->tools().console().history().back(), "stats");
    // Escape closes the console, and the keys are the game's again
    frame({key(SDL_SCANCODE_ESCAPE, true), key(SDL_SCANCODE_ESCAPE, false)});
    EXPECT_FALSE(overlay->tools().consoleOpen);
    frame({key(SDL_SCANCODE_W, true)});
    EXPECT_TRUE(walked);
}

}  // namespace
}  // namespace gloam

#endif
