// The joystick style option in the pause menu's options panel, and the crate that the player pushes.
#include "scenarios/player_fixture.h"

namespace gloam::test {
namespace {

using PlayerStyle = PlayerArena;

const char* kPressStyle =
    "tap PauseButton\nwait 1\ntap OptionsButton\nwait 1\ntap OptionsNextPageButton\nwait 1\ntap "
    "JoystickStyleButton\nwait 1\n"
    "tap OptionsBackButton\nwait 1\ntap ResumeButton\nwait 1";

TEST_F(PlayerStyle, TheOptionSwitchesBetweenFloatingAndFixedAndIsStoredWithTheSettings) {
    // nothing stored: floating, the check mark hidden, the ring hidden until the area is touched
    EXPECT_FALSE(style().Active);
    EXPECT_EQ(joystick().mode(), Joystick::Mode::Floating);
    EXPECT_FALSE(h->object("JoystickStyleCheck")->activeSelf());
    EXPECT_FALSE(h->active("JoystickRing"));
    EXPECT_EQ(h->object("JoystickPlace")->transform().position(), (Vector3{391, 297, 0}));
    settle();
    play("down 0 240 200\nwait 2");
    EXPECT_TRUE(h->active("JoystickRing"));
    EXPECT_EQ(Vector2(h->object("JoystickRing")->transform().position()), Vector2(240, 200));
    play("up 0\nwait 2");
    EXPECT_FALSE(h->active("JoystickRing"));

    play(kPressStyle);
    EXPECT_TRUE(style().Active);
    EXPECT_EQ(joystick().mode(), Joystick::Mode::Fixed);
    EXPECT_TRUE(h->object("JoystickStyleCheck")->activeSelf());
    EXPECT_TRUE(h->active("JoystickRing"));
    EXPECT_EQ(h->object("JoystickPlace")->transform().position(), (Vector3{391, 297, 0}));
    // the option belongs to the shared settings (sceneID 0), not to the level
    EXPECT_EQ(prefs().getInt("PlayerSettings_JoystickStyle0"), 1);
    EXPECT_FALSE(prefs().hasKey("PlayerSettings_JoystickStyle90"));
    // fixed: the ring stays at its home place while the finger pushes it
    Vector2 home = joystick().homePosition();
    play("down 0 240 200\nwait 2");
    EXPECT_EQ(Vector2(h->object("JoystickRing")->transform().position()), home);
    play("up 0\nwait 2");

    restart();
    EXPECT_TRUE(style().Active);
    EXPECT_EQ(joystick().mode(), Joystick::Mode::Fixed);
    EXPECT_TRUE(h->object("JoystickStyleCheck")->activeSelf());

    settle(5);
    play(kPressStyle);
    EXPECT_FALSE(style().Active);
    EXPECT_EQ(joystick().mode(), Joystick::Mode::Floating);
    EXPECT_FALSE(h->object("JoystickStyleCheck")->activeSelf());
    EXPECT_EQ(prefs().getInt("PlayerSettings_JoystickStyle0"), 0);
}

// While the floating ring waits for a finger, a faint ring shows where the left thumb goes; and on
// any screen the joystick keeps its corner, whatever the style puts where.
TEST_F(PlayerStyle, AFaintRingMarksTheThumbsPlaceAndTheJoystickKeepsItsCornerOnEveryScreen) {
    settle(5);
    EXPECT_TRUE(h->active("JoystickRest"));
    EXPECT_EQ(Vector2(h->object("JoystickRest")->transform().position()), joystick().homePosition());
    play("down 0 240 200\nwait 2");
    EXPECT_FALSE(h->active("JoystickRest")) << "the ring itself is under the finger";
    play("up 0\nwait 2");
    EXPECT_TRUE(h->active("JoystickRest"));
    play(kPressStyle);
    EXPECT_FALSE(h->active("JoystickRest")) << "the fixed ring is always shown";
    play(kPressStyle);

    boot();
    h->world().setScreenSize(2400, 1080);  // the corner at the screen's scale of 1.5
    openScene("Arena");
    settle(5);
    Rect area = h->object("Joystick")->transform().screenRect();
    EXPECT_EQ(area.min(), (Vector2{0, 0}));
    EXPECT_NEAR(area.width, 391 * 1.5f, 0.01f);
    EXPECT_NEAR(area.height, 297 * 1.5f, 0.01f);
    EXPECT_EQ(joystick().homePosition(), area.center());
    h->world().setScreenSize(1024, 768);  // a screen turned to another shape: the home follows
    area = h->object("Joystick")->transform().screenRect();
    EXPECT_EQ(joystick().homePosition(), area.center());
}

TEST_F(PlayerStyle, WalkingIntoTheLooseCratePushesIt) {
    settle();
    GameObject* crate = h->object("Crate");
    Vector3 at = crate->transform().position();
    play("face -28.5 -12.02\nstick 0 1 120");
    // pushed away east, by a tenth of the player's velocity in every step that touches it
    EXPECT_GT(crate->transform().position().x, at.x + 1.0f);
}

TEST_F(PlayerStyle, StandingOnTheCratePushesNothing) {
    settle();
    GameObject* crate = h->object("Crate");
    h->frames(30);
    Vector3 at = crate->transform().position();
    capsule().setEnabled(false);
    fpsObject().transform().setPosition({at.x, at.y + 0.4f + 0.98f, at.z});
    capsule().setEnabled(true);
    h->frames(120);
    EXPECT_NEAR(position().y, at.y + 0.4f + 0.98f, 0.05f);  // up on the crate
    EXPECT_LT(flat(crate->transform().position(), at), 0.01f);
}

}  // namespace
}  // namespace gloam::test
