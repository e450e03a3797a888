// The whole game, played as a player would: from the title screen through the warning and the
// loading screen into the house, every prompt of the house touched on the way down to the sewer,
// every prompt of the sewer on the way out, the ending and back to the main menu; after each step
// the world and the stored keys are checked. And a game stopped in the middle of a level that,
// started again, goes on where it was left.
#include "game/camera/CamController.h"
#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "game/player/Agachar.h"
#include "game/player/FirstPersonController.h"
#include "game/scares/RandomTriggers.h"
#include "scenarios/playthrough_fixture.h"

namespace gloam::test {
namespace {

// Both levels are checked against this one spawn point: houseOpening and sewerOpening compare the
// player's x and z with it before any walk is made.
constexpr float kSpawnX = -32.822f, kSpawnZ = -12.02f;
constexpr float kFloorY = 0.98f;  // the standing player's height over a floor at 0

// The methods are the stretches of one continuous walk, not independent checks: each starts where
// the one before left the player, with the items, camera state and crouch it left. A prompt or a
// place out of reach throws from the fixture and ends the test, while a failed ASSERT_ inside one
// of these void methods returns from that method alone and the caller goes on.
class Game : public Playthrough {
  protected:
    // Looked up on each call instead of being kept, so it is right in whichever scene is open now.
    CamController& camera() { return component<CamController>("CameraRig"); }
    // The JumpScare pointer is tested first, so a volume without one reads as not showing instead
    // of being dereferenced.
    bool scareShowing(const std::string& volume) {
        auto& scare = component<RandomTriggers>(volume);
        return scare.JumpScare && scare.JumpScare->gameObject().activeInHierarchy();
    }
    float runSpeed() { return component<FirstPersonController>("_FPSPlayer").m_RunSpeed; }
    // The walks expect two values of this: 1.8 standing and 0.25 crouched.
    float capsuleHeight() { return component<CharacterController>("_FPSPlayer").height; }
    // The same button also puts the camera away, as the end of the attic does, so call this with
    // the camera down. CamActive is looked at 1.1 s after the tap, not at once.
    void raiseCamera() {
        tap("CameraButton");
        wait(1.1f);
        ASSERT_TRUE(camera().CamActive);
    }

    // ---- the house ------------------------------------------------------------------------------

    float levelStarted = 0;  // the game time at which the level open now began
    float played = 0;        // in the levels before it

    void houseOpening() {
        // This number ends the level's stored keys, so the stored() checks with kHouse depend on
        // it.
        EXPECT_EQ(component<Save>("Save").sceneID, kHouse);
        Vector3 p = playerPosition();
        EXPECT_NEAR(p.x, kSpawnX, 0.05f);
        EXPECT_NEAR(p.z, kSpawnZ, 0.05f);
        EXPECT_NEAR(p.y, kFloorY, 0.05f) << "the spawn point stands on the hall's floor";
        EXPECT_TRUE(active("PlayerCanvas")) << "the HUD is back from behind the vignette";
        EXPECT_FALSE(component<VignetteAndChromaticAberration>("PlayerCamera").enabled());
        EXPECT_TRUE(active("BatteryCounter"));
        EXPECT_EQ(component<Text>("BatteryCounterText").text, "0 / 10");
        EXPECT_FALSE(active("CameraButton")) << "no camera yet";
        // The starting state for livingRoom, where taking the camera must swap this door for
        // StoreDoorOpened.
        EXPECT_TRUE(active("StoreDoorClosed"));
    }

    void hall() {
        walk({{-34.65f, -13.1f}});
        tap("ReadNote1");
        EXPECT_TRUE(active("NoteView"));
        // stored() appends the scene number to the key, so this reads "PlayerSettings_Readed11":
        // note 1 in scene 1. The sewer's own first note is "PlayerSettings_Readed12", and the two
        // do not collide.
        EXPECT_EQ(stored("PlayerSettings_Readed1", kHouse), 1);
        tap("CloseNote");
        EXPECT_FALSE(active("NoteView"));
        EXPECT_FALSE(active("Note1")) << "a read note leaves the level";

        walk({{-32, -15}});
        tap("TryFrontDoor");
        EXPECT_TRUE(active("FrontDoorText"));
        wait(3.1f);
        EXPECT_FALSE(active("FrontDoorText"));
    }

    void livingRoom() {
        // Emptied before the player walks in, so that the single "knocks" below can come from
        // nothing earlier.
        audio().clearPlays();
        walk({{-34.5f, -10}, {-37.5f, -10}});
        EXPECT_EQ(audio().countOf("knocks"), 1u) << "the knocks as the player comes in";
        walk({{-41.8f, -4.2f}});
        tap("TakeCamera");
        EXPECT_EQ(stored("PlayerSettings_HaveCamera", kHouse), 1);
        EXPECT_TRUE(active("CameraPaper")) << "the camera's paper, once";
        EXPECT_FALSE(active("Camcorder"));
        EXPECT_TRUE(active("CameraButton"));
        EXPECT_TRUE(active("StoreDoorOpened")) << "taking the camera opens the way north";
        EXPECT_FALSE(active("StoreDoorClosed"));
        tap("CloseCameraPaper");
        EXPECT_FALSE(active("CameraPaper"));

        walk({{-39, -11}, {-40, -15.1f}});
        tap("LookPicture");
        EXPECT_TRUE(active("PictureView"));
        EXPECT_FALSE(active("LookPicture"));
        tap("ClosePicture");
        EXPECT_FALSE(active("PictureView"));
        EXPECT_TRUE(active("LookPicture")) << "the picture can be looked at again";

        walk({{-39.5f, -14.4f}, {-37.5f, -14.7f}});
        tap("TakeBattery1");
        EXPECT_EQ(stored("PlayerSettings_Batterys", kHouse), 1);
        // The battery is gone from the scene altogether, not just inactive, so this asks for the
        // object itself rather than for active().
        EXPECT_EQ(h->object("Battery1"), nullptr);
        EXPECT_EQ(component<Text>("BatteryCount").text, "1 / 10") << "the camera HUD's battery mark";
    }

    void kitchen() {
        walk({{-37.3f, -10}, {-34.5f, -10}, {-29.5f, -12}, {-26.5f, -12}, {-21, -12}, {-19.35f, -7.4f}});
        tap("TakeKey1");
        EXPECT_EQ(stored("PlayerSettings_Key_1", kHouse), 1);
        EXPECT_FALSE(active("Key1"));

        walk({{-21, -11.8f}, {-22.6f, -11.0f}});
        tap("TurnOnRadio");
        EXPECT_TRUE(active("RadioText"));
        EXPECT_TRUE(active("RadioKnocksCaption"));
        // The play record has not been cleared since livingRoom counted one "knocks" there, so two
        // or more means that another was played after that. Clearing the record in between would
        // break this count.
        EXPECT_GE(audio().countOf("knocks"), 2u);
    }

    void corridorAndStudy() {
        // Starts from the radio where kitchen ended and goes back through the same points. The
        // second test repeats this walk on its own, so a change to the route has to be made in
        // both places.
        walk({{-22.6f, -11.9f}, {-26.5f, -12}, {-29.5f, -12}, {-32, -6}, {-32, -3}, {-32, 0}});
        EXPECT_TRUE(active("_HatMan")) << "the hat man waits at the far end of the corridor";

        walk({{-39, 1.2f}});
        tap("OpenDoor1");
        EXPECT_EQ(stored("PlayerSettings_Door_1", kHouse), 1);
        EXPECT_TRUE(active("UnlockingText"));
        // The stored key is set as soon as the prompt is tapped, but the opened door is looked for
        // 1.4 s later. The next walk goes through that doorway, so it must not start before.
        wait(1.4f);
        EXPECT_TRUE(active("Door1Opened"));

        walk({{-38.95f, 3.5f}, {-38.3f, 10.2f}});
        tap("ReadNote3");
        EXPECT_EQ(stored("PlayerSettings_Readed3", kHouse), 1);
        tap("CloseNote");
        walk({{-42.1f, 4.0f}});
        tap("LookAlbum");
        EXPECT_TRUE(active("AlbumText"));

        walk({{-38.95f, 3.5f}, {-38.95f, 0.5f}, {-43.2f, 0}});
        tap("TryChainedDoor");
        EXPECT_TRUE(active("ChainedText"));
        EXPECT_TRUE(active("ChainSound"));
    }

    void liasRoom() {
        // Without this, a creak from an earlier stretch could satisfy the check on the slamming
        // door.
        audio().clearPlays();
        EXPECT_TRUE(active("BedroomDoorOpen"));
        walk({{-29.04f, 0}, {-29.04f, 4.3f}});
        EXPECT_TRUE(active("BedroomDoorClosed")) << "the door slams behind the player";
        EXPECT_FALSE(active("BedroomDoorOpen"));
        EXPECT_EQ(stored("PlayerSettings_DoorStatus", kHouse), 1);
        EXPECT_GT(audio().countOf("door_creak"), 0u);

        walk({{-31.3f, 7.9f}});
        tap("TakeCrowbar");
        EXPECT_EQ(stored("PlayerSettings_ItemTweak_Teto", kHouse), 1);
        EXPECT_EQ(h->object("Crowbar"), nullptr);

        walk({{-26.6f, 10.5f}});
        tap("ReadNote2");
        EXPECT_EQ(stored("PlayerSettings_Readed2", kHouse), 1);
        tap("CloseNote");
        walk({{-32.8f, 4.0f}});
        tap("WindMusicBox");
        EXPECT_TRUE(active("MusicBoxText"));
        EXPECT_TRUE(active("LullabyCaption"));
        wait(2.8f);
        EXPECT_FALSE(active("LullabyCaption")) << "the lullaby goes 2.7 s after the press";

        // the only way on: the duct into the laundry, crouched
        walk({{-26.2f, 9}});
        face(-22, 9);
        // The crouch has to come before the duct, because the button is hidden inside it, and the
        // tap to stand up has to wait until the player is out at x -21.6. The capsule is already
        // down at 0.25 one frame after the tap.
        tap("CrouchButton");
        EXPECT_EQ(stored("PlayerSettings_Crouched", kHouse), 1);
        EXPECT_FLOAT_EQ(capsuleHeight(), 0.25f);
        play("walkto -24 9");
        EXPECT_FALSE(active("CrouchButton")) << "no standing up inside the duct";
        walk({{-21.6f, 9}});
        EXPECT_TRUE(active("CrouchButton"));
        tap("CrouchButton");
        EXPECT_EQ(stored("PlayerSettings_Crouched", kHouse), 0);
        // Standing up is given half a second before the height is compared with 1.8, although the
        // stored flag is back to 0 right after the tap.
        wait(0.5f);
        EXPECT_FLOAT_EQ(capsuleHeight(), 1.8f);
        EXPECT_GT(playerPosition().x, -22.8f) << "out in the laundry";
    }

    void laundryAndTheHatMan() {
        // Emptied here so that the "without cam" line looked for below belongs to this stretch.
        h->clearLogs();
        walk({{-22.6f, 4.2f}});
        tap("TakeKey2");
        EXPECT_EQ(stored("PlayerSettings_Key_2", kHouse), 1);

        // he is gone when the player comes close, and the controls freeze for a second
        walk({{-20, 3.5f}, {-20, 2.8f}});
        face(-20, -5);
        // A push of fixed length rather than a walkto: the joystick disappears during the
        // approach, and a walk that cannot reach its point would throw.
        play("stick 0 1 45");
        EXPECT_FALSE(active("_HatMan"));
        EXPECT_TRUE(active("HatManCaption"));
        EXPECT_FALSE(active("Joystick"));
        wait(1.1f);
        EXPECT_TRUE(active("Joystick"));
        EXPECT_GT(audio().countOf("scare_stinger"), 0u);
        // the laundry's scare found the camera lowered
        wait(8);
        // Nothing has raised the camera yet in this playthrough, so the scare logs this line and
        // shows no picture. The attic and the sewer's east tunnel check the other case, with the
        // camera up.
        EXPECT_TRUE(h->logged("without cam"));
        EXPECT_FALSE(scareShowing("LaundryScare"));
    }

    void stairsHatchAndAttic() {
        walk({{-20, 0}, {-13, 0}, {-13, 1.2f}});
        tap("OpenDoor2");
        EXPECT_EQ(stored("PlayerSettings_Door_2", kHouse), 1);
        wait(1.4f);
        walk({{-12.96f, 3.3f}, {-13, 4.6f}});
        ASSERT_TRUE(active("OpenHatch"));
        EXPECT_TRUE(active("Boards"));
        tap("OpenHatch");
        EXPECT_FALSE(active("Boards"));
        EXPECT_EQ(stored("PlayerSettings_Teto", kHouse), 1);

        // up into the attic; the first step off the stairs is Lia's flashback
        walk({{-13, 7.5f}});
        // A standing player is 0.98 above the floor, so a height over 3.9 means a floor at about
        // 2.92 or higher; on the ground floor the value would be near 0.98.
        EXPECT_GT(playerPosition().y, 3.9f) << "on the attic's floor";
        play("walkto -13 9.6 600");
        EXPECT_EQ(stored("PlayerSettings_HaveThisFlashback_0", kHouse), 1);
        EXPECT_TRUE(active("WhiteLight"));
        // The flashback slows the run to 0.4 and takes the run button away; both must be back once
        // it is over, 4.2 s later.
        EXPECT_FLOAT_EQ(runSpeed(), 0.4f);
        EXPECT_FALSE(active("RunButton"));
        wait(4.2f);
        EXPECT_EQ(h->object("AtticFlashback"), nullptr) << "a flashback plays once";
        EXPECT_FLOAT_EQ(runSpeed(), 5.0f);
        EXPECT_TRUE(active("RunButton"));

        // with the camera up, the attic's scare knocks it down ten seconds after the player comes in
        raiseCamera();
        walk({{-20, 8.6f}, {-21.1f, 8.6f}});
        tap("ReadNote4");
        EXPECT_EQ(stored("PlayerSettings_Readed4", kHouse), 1);
        tap("CloseNote");
        // Checked every frame because the picture is gone again within 0.4 s, and one fixed wait
        // could step over it. The limit is 660 frames, eleven seconds at 60 a second, for a scare
        // due after ten; if it never shows, the loop ends and the check below fails.
        for (int i = 0; i < 11 * 60 && !scareShowing("AtticScare"); ++i)
            h->frames(1);
        EXPECT_TRUE(scareShowing("AtticScare"));
        EXPECT_FALSE(camera().CamActive) << "the scare knocks the camera down";
        wait(0.4f);
        EXPECT_FALSE(scareShowing("AtticScare"));

        // at 03:33, under the night light and from far enough, she stands in the corner; so do the handprints
        raiseCamera();
        tap("NightButton");
        // The apparition needs the night light as well as the minute, so without it the checks
        // below would say nothing about the clock.
        ASSERT_TRUE(camera().UsingNight);
        h->system().setClockText("03:33");
        wait(0.1f);
        EXPECT_TRUE(component<MeshRenderer>("Samara").enabled());
        EXPECT_TRUE(active("AtticHandprints"));
        // One minute later she has to be gone with the camera and the night light unchanged, which
        // shows that the time alone decides here.
        h->system().setClockText("03:34");
        wait(0.1f);
        EXPECT_FALSE(component<MeshRenderer>("Samara").enabled());
        // Putting the camera away also ends the night light. It has to be down when this method
        // returns, because outfallAndOut raises it again with the same button.
        tap("CameraButton");
        EXPECT_FALSE(camera().UsingNight);
        wait(0.1f);
        EXPECT_FALSE(active("AtticHandprints"));
    }

    void cellarAndDown() {
        walk({{-13, 7.6f}, {-13, 3.3f}, {-12.96f, 2}, {-13, 0}, {-14.9f, -1.1f}});
        ASSERT_TRUE(active("CodeField"));
        // The wrong code has the digits of the right one, 0412, in another order, so matching
        // digits alone must not open the door. Return is held for a frame before it is released.
        play("tap CodeField\ntext 4012\nkey down return\nwait 1\nkey up return\nwait 1");
        EXPECT_TRUE(active("CellarDoorClosed")) << "a wrong code";
        // The refused code stays in the field, so four backspaces follow, one for each digit. Were
        // the field not empty, the next text would be added to the old one, as in 40120412.
        std::string erase = "tap CodeField\n";
        for (int i = 0; i < 4; ++i)
            erase += "key down backspace\nwait 1\nkey up backspace\nwait 1\n";
        play(erase);
        EXPECT_EQ(component<InputField>("CodeField").text(), "");
        play("tap CodeField\ntext 0412\nkey down return\nwait 1\nkey up return\nwait 1");
        EXPECT_TRUE(active("CellarDoorOpen")) << "the code from Lia's drawing";
        EXPECT_FALSE(active("CellarDoorClosed"));

        // The bedroom door used the same clip, so the record is emptied before the lamp is
        // listened for.
        audio().clearPlays();
        walk({{-14.04f, -1.1f}, {-14.04f, -4}});
        EXPECT_GT(audio().countOf("door_creak"), 0u) << "the lamp that swings as the player comes in";
        walk({{-14, -10.6f}});
        tap("ClimbDown");
        // Added before runUntilScene, so that the loading screen between the levels is not counted
        // as time played.
        played += clock().time() - levelStarted;
        runUntilScene("Sewer");
        // Taken from the moment the scene opened, before settle, so the 75 frames of the opening
        // count as time in the sewer.
        levelStarted = arrived;
        settle();
    }

    // ---- the sewer ------------------------------------------------------------------------------

    void sewerOpening() {
        EXPECT_EQ(component<Save>("Save").sceneID, kSewer);
        Vector3 p = playerPosition();
        EXPECT_NEAR(p.x, kSpawnX, 0.05f);
        EXPECT_NEAR(p.z, kSpawnZ, 0.05f);
        EXPECT_NEAR(p.y, kFloorY, 0.05f) << "the spawn point stands on the inlet's floor";
        EXPECT_EQ(component<Text>("BatteryCounterText").text, "0 / 10") << "each level counts its own";
        EXPECT_EQ(component<Water>("ChannelWater").quality, 0) << "the water option is off";
        EXPECT_TRUE(active("Grate"));
        EXPECT_TRUE(active("SewerDoorLeaf"));
        EXPECT_TRUE(active("CameraButton")) << "the camera came down with the player";

        // the water option in the pause menu's options, stored with the shared settings
        tap("PauseButton");
        tap("OptionsButton");
        tap("WaterButton");
        // The water's quality and the stored value differ: switched on, the option sets quality 2
        // but is stored as 1, under the shared scene number 0.
        EXPECT_EQ(component<Water>("ChannelWater").quality, 2);
        EXPECT_EQ(stored("PlayerSettings_Water", kSettings), 1);
        tap("OptionsBackButton");
        tap("ResumeButton");
        EXPECT_FALSE(component<PauseMenuController>("PauseMenu").InPause);
    }

    void inletAndMainTunnel() {
        walk({{-31.05f, -12.5f}});
        tap("ReadNote1");
        EXPECT_EQ(stored("PlayerSettings_Readed1", kSewer), 1);
        tap("CloseNote");
        EXPECT_TRUE(active("Grate")) << "the note is read for the next visit; the valve lifts it now";
        walk({{-35.2f, -9.0f}});
        tap("TurnValve");
        EXPECT_FALSE(active("Grate"));
        EXPECT_EQ(stored("PlayerSettings_DoorsActive", kSewer), 1);
        EXPECT_TRUE(active("ValveText"));

        walk({{-33, -9}, {-33, -5.5f}, {-33, -2}, {-29.2f, -2}});
        tap("LookDown");
        EXPECT_TRUE(active("BrokenWalkwayText"));
        walk({{-20, -2}, {-16, -2}});
        face(-16, -6);
        // The low passage to the pump room is crossed crouched, from z -2 to -6.2. The half second
        // after the second tap lets the player stand up before the next walk; pumpRoom does the
        // same on the way back.
        tap("CrouchButton");
        EXPECT_EQ(stored("PlayerSettings_Crouched", kSewer), 1);
        walk({{-16, -6.2f}});
        tap("CrouchButton");
        wait(0.5f);
    }

    void pumpRoom() {
        // The valve has lifted the grate but must have left this door alone, so that its fall
        // below can be put down to the key.
        EXPECT_TRUE(active("SewerDoorLeaf"));
        walk({{-16.2f, -10.65f}});
        tap("TakeKey1");
        EXPECT_EQ(stored("PlayerSettings_Key_1", kSewer), 1);
        EXPECT_FALSE(active("SewerDoorLeaf")) << "the key's chain lets the bulkhead drop, with no press";
        walk({{-18.5f, -6.0f}});
        tap("TakeBattery1");
        EXPECT_EQ(stored("PlayerSettings_Batterys", kSewer), 1);
        EXPECT_EQ(stored("PlayerSettings_Batterys", kHouse), 1) << "each level keeps its own count";

        walk({{-16, -6.2f}});
        face(-16, -2);
        tap("CrouchButton");
        walk({{-16, -2}});
        tap("CrouchButton");
        wait(0.5f);
    }

    void theDrop() {
        // Emptied so that the count of one below covers this fall alone.
        h->clearLogs();
        walk({{-26, -1.9f}});
        face(-26, 1);
        // After 60 frames of pushing, 150 more leave time for the fall, the half second with the
        // capsule off and the landing on the walkway. The respawn point is at (-20, 1, 0), so the
        // player ends slightly lower, at 0.98.
        play("stick 0 1 60\nwait 150");
        EXPECT_EQ(h->countLogged("PLAYER: Resetando..."), 1u);
        Vector3 p = playerPosition();
        EXPECT_NEAR(p.x, -20, 0.3f);
        EXPECT_NEAR(p.z, 0, 0.3f);
        EXPECT_NEAR(p.y, kFloorY, 0.05f) << "the respawn point stands on the walkway";
        EXPECT_TRUE(component<CharacterController>("_FPSPlayer").isGrounded());
    }

    void outfallAndOut() {
        // she stands in the water at the channel's far end, at 03:33 under the night light
        walk({{-22, -2}, {-40, -2}});
        raiseCamera();
        tap("NightButton");
        h->system().setClockText("03:33");
        wait(0.1f);
        EXPECT_TRUE(component<MeshRenderer>("Samara").enabled());
        // The clock still says 03:33, so turning the night light off is the one change that can
        // make her vanish here. The camera itself stays up, as the scare further on needs.
        tap("NightButton");
        wait(0.1f);
        EXPECT_FALSE(component<MeshRenderer>("Samara").enabled()) << "not without the night light";
        h->system().setClockText("12:00");

        // past the bulkhead, the father's last note; with the camera still up, the tunnel knocks it down
        walk({{-12, -1}, {-8, -1}, {-6.5f, -1.7f}});
        tap("ReadNote2");
        EXPECT_EQ(stored("PlayerSettings_Readed2", kSewer), 1);
        tap("CloseNote");
        // With the camera down, the scare would take the other path, the one seen in the laundry,
        // and the wait below would run to its end.
        ASSERT_TRUE(camera().CamActive);
        walk({{-1, -1}});
        for (int i = 0; i < 11 * 60 && !scareShowing("EastScare"); ++i)
            h->frames(1);
        EXPECT_TRUE(scareShowing("EastScare"));
        EXPECT_FALSE(camera().CamActive);
        walk({{2.5f, -1}});
        // the outfall's lamp stutters over the hat man
        Light& lamp = component<Light>("OutfallLamp");
        // A copy, because lamp refers to the live light, whose intensity goes on changing;
        // comparing it with itself would show nothing.
        float a = lamp.intensity;
        wait(0.5f);
        EXPECT_NE(lamp.intensity, a);
        walk({{6.4f, -1}});
        tap("ClimbOut");
        runUntilScene("Ending");
        // Here the time runs to the moment the ending opened, which is what runUntilScene left in
        // arrived.
        played += arrived - levelStarted;
    }

    void endingAndBack() {
        // The texts below are compared word for word in English, so the language is set first and
        // given ten frames to reach them.
        h->system().setLanguage(SystemLanguage::English);
        h->frames(10);
        EXPECT_TRUE(active("EndingStory"));
        EXPECT_FALSE(component<Text>("EndingStory").text.empty());
        // the game time spent in the two levels (not in the menus, the loading screens or paused),
        // in whole seconds: each level may cut off the part of a second it ended in
        const int seconds = stored("PlayerSettings_PlayedSeconds", kSettings);
        EXPECT_LE(seconds, played + 0.1f);
        // For example, 200.7 s in the house and 150.8 s in the sewer make 351.5 played, and
        // cutting both to whole seconds stores 350. That is inside the range from 349.4 to 351.6.
        EXPECT_GE(seconds, played - 2.1f);
        EXPECT_GT(seconds, 60) << "a whole game is minutes long";
        // Pads the seconds for the comparison: 305 s reads "5 min 05 s" and 350 s reads "5 min 50
        // s".
        auto twoDigits = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
        EXPECT_EQ(component<Text>("PlayTimeValue").text,
                  std::to_string(seconds / 60) + " min " + twoDigits(seconds % 60) + " s");
        // The total spans both levels: four notes read in the house and two in the sewer. The
        // batteries are one from each.
        EXPECT_EQ(component<Text>("NotesFound").text, "Notes read: 6 of 6");
        EXPECT_EQ(component<Text>("BatteriesFound").text, "Batteries taken: 2 of 2");
        // the stored play-time text is read and shown as before, and nothing writes it
        EXPECT_FALSE(hasKey("PlayerSettings_PlayTime", kSettings));
        EXPECT_EQ(component<Text>("PlayTimeStored").text, "");
        tap("BackToMenuButton");
        EXPECT_EQ(sceneName(), "LoadingMainMenu");
        runUntilScene("MainMenu", 600);
        EXPECT_EQ(sceneName(), "MainMenu");
    }
};

TEST_F(Game, FromTheMainMenuThroughBothLevelsToTheEndingAndBackToTheMenu) {
    menuToHouse();
    // arrived was set when the house opened, before settle ran, so the opening counts as played
    // time. Later stretches add to played from this mark.
    levelStarted = arrived;
    houseOpening();
    hall();
    livingRoom();
    kitchen();
    corridorAndStudy();
    liasRoom();
    laundryAndTheHatMan();
    stairsHatchAndAttic();
    cellarAndDown();
    sewerOpening();
    inletAndMainTunnel();
    pumpRoom();
    theDrop();
    outfallAndOut();
    endingAndBack();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(h->errorLog().empty()) << h->errorLog().front();
}

// Leaves the level in a mixed state on purpose: the camera, a battery, the first key and the study
// door are done, while note 3 and the bedroom are untouched. After the restart, both halves must
// come back as they were.
TEST_F(Game, AGameStoppedInTheMiddleOfALevelGoesOnWhereItWasLeft) {
    menuToHouse();
    hall();
    livingRoom();
    kitchen();
    walk({{-22.6f, -11.9f}, {-26.5f, -12}, {-29.5f, -12}, {-32, -6}, {-32, -3}, {-32, 0}, {-39, 1.2f}});
    tap("OpenDoor1");
    wait(1.4f);
    walk({{-38.95f, 3.5f}, {-40.5f, 6.5f}});
    tap("CrouchButton");
    wait(0.5f);
    // Taken after the crouch has had half a second to finish, so the height compared later is that
    // of a player at rest.
    const Vector3 left = playerPosition();

    // quit, start the game again and take the same way in
    boot();
    // Walks the same menu path as the first time, but takes Continue if the menu now offers it,
    // and settles before returning, so the position below is that of a player who has landed.
    menuToHouse();
    Vector3 p = playerPosition();
    EXPECT_NEAR(p.x, left.x, 0.05f);
    EXPECT_NEAR(p.z, left.z, 0.05f);
    EXPECT_NEAR(p.y, left.y, 0.1f);
    EXPECT_TRUE(component<Agachar>("_FPSPlayer").Agachado) << "still crouched";
    EXPECT_FLOAT_EQ(capsuleHeight(), 0.25f);
    EXPECT_FALSE(active("RunButton"));
    EXPECT_FALSE(active("Key1")) << "the key stays taken";
    EXPECT_TRUE(active("Door1Opened")) << "the study stays open";
    EXPECT_FALSE(active("Door1Locked"));
    EXPECT_FALSE(active("Note1")) << "the read note stays gone";
    EXPECT_TRUE(active("Note3")) << "the note not read yet is still there";
    EXPECT_TRUE(active("CameraButton")) << "the camera stays held";
    EXPECT_TRUE(active("StoreDoorOpened"));
    EXPECT_FALSE(active("CameraPaper"));
    EXPECT_EQ(component<Text>("BatteryCounterText").text, "1 / 10") << "the battery counted";
    EXPECT_TRUE(active("BedroomDoorOpen")) << "what the player has not done yet is as it was";

    // and it plays on from there
    tap("CrouchButton");
    // The player came back crouched, so this one tap must stand them up; the walk to the unread
    // note then shows that the restored level can still be played.
    wait(0.5f);
    walk({{-38.3f, 10.2f}});
    tap("ReadNote3");
    EXPECT_EQ(stored("PlayerSettings_Readed3", kHouse), 1);
    EXPECT_TRUE(h->errorLog().empty()) << h->errorLog().front();
}

}  // namespace
}  // namespace gloam::test
