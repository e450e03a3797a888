// The house played with a game controller through input scripts' pad commands: the sticks walk and
// look, the buttons jump, crouch, pause and use the prompt on screen, all through the HUD the
// scripts already read.
#include "game/camera/CamController.h"
#include "game/menus/PauseMenuController.h"
#include "game/player/Agachar.h"
#include "game/player/FixedTouchField.h"
#include "game/player/Run.h"
#include "support/level_fixture.h"

namespace gloam::test {
namespace {

class PadHouse : public LevelTest {
  protected:
    void SetUp() override {
        boot();
        openScene("House");
        h->frames(75);  // the player lands and the HUD comes out from behind the vignette
    }
    GameObject& player() { return object("_FPSPlayer"); }
    Vector3 position() { return player().transform().position(); }
    float yaw() { return player().transform().eulerAngles().y; }
    int stored(const std::string& key) { return prefs().getInt(key + "1"); }
    Joystick& joystick() { return component<Joystick>("Joystick"); }
};

TEST_F(PadHouse, TheLeftStickWalksTheWayItIsPushedAndADeadZoneKeepsThePlayerStill) {
    Vector3 from = position();
    Vector3 forward = player().transform().forward();
    play("pad stick left 0.1 0.15\nwait 30");
    EXPECT_FALSE(joystick().held()) << "a push inside the dead zone is no push";
    EXPECT_LT(Vector2::distance({position().x, position().z}, {from.x, from.z}), 0.01f);

    play("pad stick left 0 1\nwait 30");
    EXPECT_TRUE(joystick().held());
    Vector3 moved = position() - from;
    EXPECT_GT(Vector2(moved.x, moved.z).magnitude(), 1.5f);
    EXPECT_GT((moved.x * forward.x + moved.z * forward.z) / Vector2(moved.x, moved.z).magnitude(), 0.95f)
        << "forward on the stick is forward for the player";

    // let go: the finger lifts and the player stands
    play("pad stick left 0 0\nwait 2");
    EXPECT_FALSE(joystick().held());
    Vector3 here = position();
    play("wait 20");
    EXPECT_LT(Vector2::distance({position().x, position().z}, {here.x, here.z}), 0.01f);

    // sideways: to the player's right
    Vector3 right = player().transform().right();
    play("pad stick left 1 0\nwait 20\npad stick left 0 0\nwait 2");
    Vector3 side = position() - here;
    EXPECT_GT((side.x * right.x + side.z * right.z) / Vector2(side.x, side.z).magnitude(), 0.95f);
}

TEST_F(PadHouse, TheRightStickTurnsAndTiltsTheViewAsADragOnTheLookAreaDoes) {
    float facing = yaw();
    play("pad stick right 1 0\nwait 30\npad stick right 0 0\nwait 2");
    float turned = std::remainder(yaw() - facing, 360.0f);
    EXPECT_GT(turned, 10.0f) << "right on the stick turns right";
    EXPECT_FALSE(component<FixedTouchField>("LookArea").Pressed) << "let go, the look finger lifts";

    // a longer push than the look area is wide: the finger comes back to the middle and turns on
    play("pad stick right -1 0");
    float total = 0;
    for (int i = 0; i < 240; ++i) {
        float before = yaw();
        h->frames(1);
        total += std::remainder(yaw() - before, 360.0f);
    }
    play("pad stick right 0 0\nwait 2");
    EXPECT_LT(total, -200.0f) << "left turns left, for as long as it is held";

    // a gentle push turns less than a full one in the same time
    facing = yaw();
    play("pad stick right 0.5 0\nwait 30\npad stick right 0 0\nwait 2");
    EXPECT_GT(std::remainder(yaw() - facing, 360.0f), 0.5f);
    EXPECT_LT(std::remainder(yaw() - facing, 360.0f), turned * 0.5f);

    play("pad stick right 0 1\nwait 20\npad stick right 0 0\nwait 2");
    EXPECT_GT(object("PlayerCamera").transform().forward().y, 0.1f) << "up on the stick looks up";
}

TEST_F(PadHouse, TheButtonsJumpCrouchAndPause) {
    float floor = position().y;
    play("pad press a\nwait 10");
    EXPECT_GT(position().y, floor + 0.2f) << "A jumps";
    play("wait 60");

    play("pad press b\nwait 30");
    EXPECT_TRUE(component<Agachar>("_FPSPlayer").Agachado) << "B crouches";
    play("pad press b\nwait 60");
    EXPECT_FALSE(component<Agachar>("_FPSPlayer").Agachado) << "and B stands up again";

    // run: held on the left shoulder, the player runs straight ahead with no stick
    Vector3 from = position();
    play("pad button leftshoulder down\nwait 30");
    EXPECT_TRUE(component<gloam::Run>("RunButton").Running);
    EXPECT_GT(Vector2::distance({position().x, position().z}, {from.x, from.z}), 2.0f);
    play("pad button leftshoulder up\nwait 2");
    EXPECT_FALSE(component<gloam::Run>("RunButton").Running);

    auto& pause = component<PauseMenuController>("PauseMenu");
    play("pad press start\nwait 2");
    EXPECT_TRUE(pause.InPause) << "Start pauses";
    // A works the menu: the first press shows the focus on its topmost control, Resume
    play("pad press a\nwait 2");
    EXPECT_TRUE(pause.InPause);
    EXPECT_EQ(object("FocusFrame").transform().parent()->gameObject().name(), "ResumeButton");
    play("pad press a\nwait 2");
    EXPECT_FALSE(pause.InPause) << "the second press pressed Resume";
    EXPECT_EQ(component<Agachar>("_FPSPlayer").Agachado, false);
    play("pad press start\nwait 2");
    ASSERT_TRUE(pause.InPause);
    play("pad press b\nwait 2");
    EXPECT_FALSE(pause.InPause) << "B on the pause page is the back key: the game goes on";
}

TEST_F(PadHouse, XUsesThePromptOnScreenAndBClosesTheNoteItOpened) {
    play("walkto -34.65 -13.1");
    play("pad press x\nwait 2");
    EXPECT_TRUE(active("NoteView")) << "X read the note";
    EXPECT_EQ(stored("PlayerSettings_Readed1"), 1);
    play("pad press b\nwait 2");
    EXPECT_FALSE(active("NoteView")) << "B closed the note, as the back key does";
    EXPECT_FALSE(component<Agachar>("_FPSPlayer").Agachado) << "and crouched nothing under it";

    // an item: the camera in the living room
    play("walkto -34.5 -10\nwalkto -37.5 -10\nwalkto -41.8 -4.2");
    play("pad press x\nwait 2");
    EXPECT_EQ(stored("PlayerSettings_HaveCamera"), 1) << "X took the camera";
    EXPECT_TRUE(active("CameraButton"));
    play("pad press b\nwait 2");
    EXPECT_FALSE(active("CameraPaper"));

    // Y raises the camera now that the player has it
    play("pad press y\nwait 70");
    EXPECT_TRUE(component<CamController>("CameraRig").CamActive);
}

}  // namespace
}  // namespace gloam::test
