// The desktop keyboard on the HUD: keys put fingers on the same controls a player touches, through
// the same input path, and nothing else.
#include <gtest/gtest.h>

#include "engine/app/keyboard_hud.h"
#include "engine/scene/loader.h"
#include "support/harness.h"

namespace gloam {
namespace {

// Anchors at the parent's corner and a pivot in the middle make x and y the centre of the element,
// counted from that corner.
std::string rect(float x, float y, float w, float h) {
    char b[200];
    std::snprintf(
        b, sizeof b,
        R"("rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5], "anchoredPosition": [%g, %g], "sizeDelta": [%g, %g]})",
        x, y, w, h);
    return b;
}

// The extra text is placed after the components and inside the object, so it has to begin with a
// comma.
std::string button(const std::string& id, float x, float y, const std::string& extra = "") {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", )" + rect(x, y, 80, 80) +
           R"(, "components": [{"type": "Image"}, {"type": "Button"}])" + extra + "}";
}

// The HUD as the levels lay it out: joystick bottom left, buttons bottom right, pause top right,
// two prompts of which one is hidden, and a name field.
std::string hud(int joystickMode) {
    // The joystick is 400 by 360 around (200, 180), so its lower left corner is the canvas corner,
    // and ring and knob at (200, 180) sit in its middle. HiddenPrompt has the same tag as
    // DoorPrompt and comes first, so taking the first prompt without regard to whether it is
    // active would pick the wrong one.
    return R"({"objects": [{"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"id": "stick", "name": "Joystick", )" +
           rect(200, 180, 400, 360) + R"(, "components": [{"type": "Image", "color": [1, 1, 1, 0]},
            {"type": "Joystick", "background": "ring", "handle": "knob", "mode": )" +
           std::to_string(joystickMode) + R"(}], "children": [
            {"id": "ring", "name": "Ring", )" +
           rect(200, 180, 160, 160) + R"(, "components": [{"type": "Image"}]},
            {"id": "knob", "name": "Knob", )" +
           rect(200, 180, 70, 70) + R"(, "components": [{"type": "Image"}]}]},
        )" +
           button("RunButton", 1000, 120) + "," + button("JumpButton", 1180, 120) + "," +
           button("CrouchButton", 1180, 240) + "," + button("PauseButton", 1220, 660) + "," +
           button("HiddenPrompt", 640, 500, R"(, "tag": "Prompt", "active": false)") + "," +
           button("DoorPrompt", 640, 300, R"(, "tag": "Prompt")") + "," +
           R"({"id": "field", "name": "Field", )" + rect(640, 600, 300, 50) +
           R"(, "components": [{"type": "Image"}, {"type": "InputField"}]}]}]})";
}

// The parameter is the joystick mode written into the HUD, so each test runs once with a fixed and
// once with a floating joystick.
class KeyboardHudTest : public ::testing::TestWithParam<int> {
  protected:
    // Returns void because the ASSERT macros need it. A fatal failure here during SetUp() keeps
    // the test body from running on a HUD that was not built.
    void load(int mode) {
        std::string err;
        auto doc = parseJson(hud(mode), "hud", err);
        ASSERT_TRUE(doc) << err;
        SceneLoader loader(h.world(), test::assetsDir());
        BuildResult r = loader.build("Hud", *doc);
        std::string problems;
        for (auto& p : r.problems)
            problems += p + "\n";
        ASSERT_TRUE(r.ok()) << problems;
        // Kept so that tests can reach objects by id after the loader is gone. The pointers refer
        // to objects in the harness's world.
        ids = r.ids;
        h.world().introduce(r.roots);
        h.frames(1);
    }
    void SetUp() override { load(GetParam()); }
    // One frame with the keyboard's fingers placed first, as the desktop's loop does.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            keys.update(h.world(), h.input());
            h.frames(1);
        }
    }
    Joystick& stick() { return *ids["stick"]->getComponent<Joystick>(); }
    // The id must belong to an object in hud() that has a Button, since neither pointer is
    // checked.
    Button& btn(const std::string& id) { return *ids[id]->getComponent<Button>(); }
    int clicks(const std::string& id) {
        // Looks up without inserting, so a button that was not clicked reads as 0.
        auto it = clickCount.find(id);
        return it == clickCount.end() ? 0 : it->second;
    }
    void countClicks(const std::string& id) {
        // Each call adds another listener, so call it once per button in a test or a click counts
        // twice. The id is copied because the listener outlives this call.
        btn(id).onClick.addListener([this, id] { ++clickCount[id]; });
    }

    test::Harness h;
    KeyboardHud keys;
    std::map<std::string, GameObject*> ids;
    std::map<std::string, int> clickCount;
};

TEST_P(KeyboardHudTest, MovementKeysPushTheJoystick) {
    // Diagonals expect 0.7071, or 1 / sqrt(2), on each axis: two keys together give a push of
    // length 1, no stronger than a single key.
    struct Case {
        std::vector<KeyCode> held;
        Vector2 direction;
    } cases[] = {
        {{KeyCode::W}, {0, 1}},
        {{KeyCode::DownArrow}, {0, -1}},
        {{KeyCode::A}, {-1, 0}},
        {{KeyCode::D, KeyCode::W}, {0.7071f, 0.7071f}},
        {{KeyCode::LeftArrow, KeyCode::S}, {-0.7071f, -0.7071f}},
        {{KeyCode::A, KeyCode::D}, {0, 0}},  // opposite keys cancel
    };
    for (auto& c : cases) {
        for (KeyCode k : c.held)
            keys.setKey(k, true);
        // More than one frame is needed: a floating joystick centres itself on the finger at the
        // press and reads zero until the finger moves.
        frame(3);
        Vector2 d = stick().direction();
        EXPECT_NEAR(d.x, c.direction.x, 0.02f) << keyName(c.held[0]);
        EXPECT_NEAR(d.y, c.direction.y, 0.02f) << keyName(c.held[0]);
        // The keys go up before the next case, which would otherwise add its direction to this
        // one.
        for (KeyCode k : c.held)
            keys.setKey(k, false);
        frame(2);
        // The direction returns to zero because Joystick::onPointerUp() clears a push that came
        // from the finger.
        EXPECT_EQ(stick().direction(), Vector2(0, 0));
        EXPECT_FALSE(stick().held());
        EXPECT_FALSE(h.input().board().isDown(KeyboardHud::kJoystickFinger));
    }
}

TEST_P(KeyboardHudTest, AHiddenJoystickLetsGoAndTakesTheKeysAgainWhenShown) {
    keys.setKey(KeyCode::W, true);
    frame(3);
    ASSERT_GT(stick().direction().y, 0.9f);
    // running hides the joystick: what its input holds stays, the finger lifts
    ids["stick"]->setActive(false);
    frame(2);
    EXPECT_FALSE(h.input().board().isDown(KeyboardHud::kJoystickFinger));
    // Wipes the push that the hidden joystick kept, so the direction checked at the end can only
    // come from a new touch. W stays held throughout and is not pressed a second time.
    stick().setInput({0, 0});
    ids["stick"]->setActive(true);
    frame(3);
    EXPECT_GT(stick().direction().y, 0.9f);
}

TEST_P(KeyboardHudTest, KeysHoldAndPressTheirButtons) {
    struct Case {
        KeyCode key;
        const char* button;
    } cases[] = {
        {KeyCode::LeftShift, "RunButton"}, {KeyCode::RightShift, "RunButton"}, {KeyCode::Space, "JumpButton"},
        {KeyCode::C, "CrouchButton"},      {KeyCode::Escape, "PauseButton"},   {KeyCode::E, "DoorPrompt"},
    };
    for (const char* b :
         {"RunButton", "JumpButton", "CrouchButton", "PauseButton", "DoorPrompt", "HiddenPrompt"})
        countClicks(b);
    for (auto& c : cases) {
        // RunButton is in the table twice, once for each shift key, so clicks are compared with
        // the count before the key and not with a fixed number.
        int before = clicks(c.button);
        keys.setKey(c.key, true);
        frame(4);
        EXPECT_TRUE(btn(c.button).pressed()) << keyName(c.key);
        // Holding the key presses the button but must not click it yet: Button invokes onClick on
        // release.
        EXPECT_EQ(clicks(c.button), before) << keyName(c.key);
        keys.setKey(c.key, false);
        frame(2);
        EXPECT_FALSE(btn(c.button).pressed()) << keyName(c.key);
        EXPECT_EQ(clicks(c.button), before + 1) << keyName(c.key);
    }
    // E has to reach the active prompt only, although both carry the same tag.
    EXPECT_EQ(clicks("HiddenPrompt"), 0);
    EXPECT_FALSE(btn("HiddenPrompt").pressed());
}

TEST_P(KeyboardHudTest, AButtonThatLeavesTheScreenIsNotPressedAgainByAHeldKey) {
    countClicks("RunButton");
    keys.setKey(KeyCode::LeftShift, true);
    frame(2);
    ASSERT_TRUE(btn("RunButton").pressed());
    ids["RunButton"]->setActive(false);
    frame(2);
    EXPECT_FALSE(h.input().board().isDown(KeyboardHud::kFirstButtonFinger));
    ids["RunButton"]->setActive(true);
    frame(3);
    // Shift is still held here, but the button coming back must not count as a new press; the key
    // has to go up first.
    EXPECT_FALSE(h.input().board().isDown(KeyboardHud::kFirstButtonFinger));
    keys.setKey(KeyCode::LeftShift, false);
    frame(2);
    // Neither hiding the button nor letting go of the key afterwards may count as a click.
    EXPECT_EQ(clicks("RunButton"), 0);
    // a new press works
    keys.setKey(KeyCode::LeftShift, true);
    frame(2);
    keys.setKey(KeyCode::LeftShift, false);
    frame(2);
    EXPECT_EQ(clicks("RunButton"), 1);
}

TEST_P(KeyboardHudTest, TypingInAFieldPressesNothing) {
    auto* field = ids["field"]->getComponent<InputField>();
    countClicks("CrouchButton");
    // a tap on the field gives it the focus
    h.input().fingerDown(0, screenCentre(*ids["field"]));
    frame();
    // InputField takes the focus on release, so the tap needs both halves, each with its own
    // frame.
    h.input().fingerUp(0);
    frame();
    ASSERT_TRUE(field->isFocused());
    // The letters arrive twice, as held keys and as typed text. With the field focused only the
    // text may count, so the joystick and the crouch button stay untouched.
    keys.setKey(KeyCode::W, true);
    keys.setKey(KeyCode::C, true);
    frame();
    ASSERT_EQ(h.play("text wc"), "");
    frame(3);
    EXPECT_EQ(field->text(), "wc");
    EXPECT_EQ(stick().direction(), Vector2(0, 0));
    EXPECT_FALSE(btn("CrouchButton").pressed());
    // Letting go is tested as well, because a click would come on release.
    keys.setKey(KeyCode::C, false);
    keys.setKey(KeyCode::W, false);
    frame(2);
    EXPECT_EQ(clicks("CrouchButton"), 0);
}

TEST_P(KeyboardHudTest, ReleasingEverythingLiftsEveryFinger) {
    keys.setKey(KeyCode::W, true);
    keys.setKey(KeyCode::Space, true);
    frame(3);
    ASSERT_TRUE(btn("JumpButton").pressed());
    // No key is released through setKey() first, so this call alone has to lift the fingers and
    // forget the keys. If W were still noted as held, the updates in the next frames would push
    // the joystick again.
    keys.releaseAll(h.input());
    frame(2);
    EXPECT_FALSE(btn("JumpButton").pressed());
    EXPECT_EQ(stick().direction(), Vector2(0, 0));
    EXPECT_FALSE(keys.key(KeyCode::W));
}

// The values are the mode numbers that hud() writes. The name function calls anything but 0
// Floating, so a third mode would need a name of its own, since test names must be unique.
INSTANTIATE_TEST_SUITE_P(Modes, KeyboardHudTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Fixed" : "Floating"; });

}  // namespace
}  // namespace gloam
