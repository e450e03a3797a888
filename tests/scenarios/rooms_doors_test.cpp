// Keys and doors in the Rooms, played through the HUD: the key and its locked door across a
// restart, the door tried without its key, leaving while it unlocks, the chained door, the sewer
// doors that follow note 1 and key 1, the door that slams for good, and the code door.
#include "scenarios/rooms_fixture.h"

namespace gloam::test {
namespace {

constexpr float kKey[] = {-38, -18.6f};
constexpr float kDoor[] = {-36, 11.4f};

TEST_F(Rooms, TheKeyOpensItsDoorAndBothStaySoAfterARestart) {
    walkTo(kKey[0], kKey[1]);
    ASSERT_TRUE(active("TakeKey1"));
    tap("TakeKey1");
    EXPECT_FALSE(active("Key"));
    EXPECT_FALSE(active("TakeKey1"));
    EXPECT_EQ(storedInt("PlayerSettings_Key_1"), 1);

    walkTo(kDoor[0], kDoor[1]);
    ASSERT_TRUE(active("OpenDoor1"));
    audio().clearPlays();
    tap("OpenDoor1");
    // stored as open at once, before the unlocking has finished
    EXPECT_EQ(storedInt("PlayerSettings_Door_1"), 1);
    EXPECT_TRUE(active("UnlockingText"));
    EXPECT_TRUE(active("UnlockSound"));
    EXPECT_FALSE(active("Joystick"));
    EXPECT_TRUE(active("Door1Locked"));
    EXPECT_FALSE(active("OpenDoor1"));  // hidden from the next frame on: the door counts as open
    EXPECT_TRUE(audio().countOf("door_unlock") > 0);

    wait(1.2f);
    EXPECT_TRUE(active("Door1Locked"));
    EXPECT_FALSE(active("Joystick"));
    wait(0.15f);
    EXPECT_FALSE(active("Door1Locked"));
    EXPECT_TRUE(active("Door1Opened"));
    EXPECT_TRUE(active("Joystick"));
    EXPECT_FALSE(active("UnlockingText"));
    EXPECT_FALSE(active("UnlockSound"));

    restart();
    EXPECT_FALSE(active("Key"));
    EXPECT_TRUE(active("Door1Opened"));
    EXPECT_FALSE(active("Door1Locked"));
    // standing at the open door, its prompt never shows
    play("walkto " + num(kDoor[0]) + " " + num(kDoor[1] - 0.8f) + "\nwait 1");
    wait(0.5f);
    EXPECT_FALSE(active("OpenDoor1"));
}

TEST_F(Rooms, WithoutTheKeyTheDoorSaysItIsLockedForThreeSecondsOfEachPress) {
    walkTo(kDoor[0], kDoor[1]);
    audio().clearPlays();
    tap("OpenDoor1");
    EXPECT_TRUE(active("LockedText"));
    EXPECT_TRUE(active("LockedSound"));
    EXPECT_TRUE(audio().countOf("door_locked") > 0);
    EXPECT_TRUE(active("OpenDoor1"));
    EXPECT_TRUE(active("Joystick"));
    wait(2.0f);
    tap("OpenDoor1");  // a second press while the first message is on
    wait(0.9f);
    EXPECT_TRUE(active("LockedText"));
    wait(0.15f);  // three seconds after the first press: its own end hides the message
    EXPECT_FALSE(active("LockedText"));
    EXPECT_FALSE(active("LockedSound"));
    EXPECT_TRUE(active("Door1Locked"));
    EXPECT_FALSE(hasKey("PlayerSettings_Door_1"));
}

TEST_F(Rooms, LeavingWhileTheDoorUnlocksStillFindsItOpen) {
    walkTo(kKey[0], kKey[1]);
    tap("TakeKey1");
    walkTo(kDoor[0], kDoor[1]);
    tap("OpenDoor1");
    wait(0.5f);
    restart();
    EXPECT_TRUE(active("Door1Opened"));
    EXPECT_FALSE(active("Door1Locked"));
    EXPECT_TRUE(active("Joystick"));
    EXPECT_FALSE(active("UnlockingText"));
}

TEST_F(Rooms, AThumbLiftedWhileTheDoorUnlocksStopsThePlayer) {
    walkTo(kKey[0], kKey[1]);
    tap("TakeKey1");
    walkTo(kDoor[0], kDoor[1]);
    // the thumb pulls the joystick back while the other hand taps the prompt, and lifts during the
    // unlocking, with the joystick hidden
    Vector2 c = screenCentre(object("Joystick"));
    play("down 0 " + num(c.x) + " " + num(c.y) + "\nwait 1\nmove 0 " + num(c.x) + " " + num(c.y - 70) +
         "\ntap OpenDoor1\nwait 10");
    ASSERT_FALSE(active("Joystick"));
    ASSERT_GT(component<Joystick>("Joystick").input().magnitude(), 0.5f);
    play("up 0\nwait 1");
    Vector3 lifted = playerPosition();
    wait(2.0f);
    EXPECT_LT(Vector2::distance({lifted.x, lifted.z}, {playerPosition().x, playerPosition().z}), 0.05f);
    EXPECT_TRUE(active("Joystick"));
    EXPECT_EQ(component<Joystick>("Joystick").input(), Vector2(0, 0));
    // a new touch walks as ever
    play("stick 0 -1 20");
    EXPECT_GT(Vector2::distance({lifted.x, lifted.z}, {playerPosition().x, playerPosition().z}), 1.0f);
}

TEST_F(Rooms, TheChainedDoorRattlesForThreeSecondsAndNeverOpens) {
    walkTo(-30, 11.4f);
    EXPECT_FALSE(active("ChainedText"));
    audio().clearPlays();
    tap("TryChainedDoor");
    EXPECT_TRUE(active("ChainedText"));
    EXPECT_TRUE(active("ChainSound"));
    EXPECT_TRUE(audio().countOf("chain_rattle") > 0);
    wait(2.9f);
    EXPECT_TRUE(active("ChainedText"));
    wait(0.15f);
    EXPECT_FALSE(active("ChainedText"));
    EXPECT_FALSE(active("ChainSound"));
    EXPECT_TRUE(active("TryChainedDoor"));  // still there to try again
}

TEST_F(Rooms, TheSewerGrateFollowsNoteOneAndTheSewerDoorFollowsKeyOne) {
    // the valve lifts the grate for this visit only: what it stores is read by nothing
    EXPECT_TRUE(active("Grate"));
    walkTo(-10.6f, 11.4f);
    tap("TurnValve");
    EXPECT_FALSE(active("Grate"));
    EXPECT_EQ(storedInt("PlayerSettings_DoorsActive"), 1);
    EXPECT_TRUE(active("ValveText"));
    restart();
    EXPECT_TRUE(active("Grate"));

    // reading note 1 keeps it down from the next start on
    walkTo(-33, -18.6f);
    tap("ReadNote1");
    EXPECT_TRUE(active("Grate"));
    restart(1);
    EXPECT_FALSE(active("Grate"));

    // taking key 1 removes the sewer door at the next frame, with no press, and it stays removed
    EXPECT_TRUE(active("SewerDoorLeaf"));
    walkTo(kKey[0], kKey[1]);
    tap("TakeKey1");
    EXPECT_FALSE(active("SewerDoorLeaf"));
    restart(1);
    EXPECT_FALSE(active("SewerDoorLeaf"));
}

TEST_F(Rooms, TheDoorThatSlamsBehindThePlayerStaysShutInLaterRuns) {
    EXPECT_TRUE(active("SlamDoorOpen"));
    EXPECT_FALSE(active("SlamDoorClosed"));
    audio().clearPlays();
    walkTo(-18, 10.4f);
    EXPECT_TRUE(active("SlamDoorClosed"));
    EXPECT_FALSE(active("SlamDoorOpen"));
    EXPECT_EQ(storedInt("PlayerSettings_DoorStatus"), 1);
    EXPECT_TRUE(audio().countOf("door_creak") > 0);
    restart(1);
    EXPECT_TRUE(active("SlamDoorClosed"));
    EXPECT_FALSE(active("SlamDoorOpen"));
}

TEST_F(Rooms, TheSlamRumblesOnlyWhileTheVibrationOptionIsOnAndOnlyWhenItSlams) {
    struct Case {
        int stored;  // "PlayerSettings_Haptics0"; -1 nothing
        size_t rumbles;
    } cases[] = {{-1, 1}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        prefs().deleteAll();  // the door stands open again
        start();
        if (c.stored >= 0) prefs().setInt("PlayerSettings_Haptics0", c.stored);
        walkTo(-18, 10.4f);
        ASSERT_TRUE(active("SlamDoorClosed"));
        EXPECT_EQ(h->system().rumbles().size(), c.rumbles);
        // a later run finds the door shut: nothing slams, nothing shakes
        restart();
        EXPECT_TRUE(h->system().rumbles().empty());
    }
}

TEST_F(Rooms, TheCodeDoorOpensOnlyForItsCodeTypedExactly) {
    struct Case {
        const char* typed;
        bool opens;
    } cases[] = {{"echo-7", false}, {"ECHO-", false}, {"ECHO-77", false}, {"ECHO-7", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        restart();
        walkTo(-23.1f, 11.4f);
        ASSERT_TRUE(active("CodeField"));
        play(std::string("tap CodeField\ntext ") + c.typed +
             "\nkey down return\nwait 1\nkey up return\nwait 1");
        EXPECT_EQ(component<InputField>("CodeField").text(), c.typed);  // a wrong code stays in the field
        EXPECT_EQ(active("CodeDoorOpen"), c.opens);
        EXPECT_EQ(active("CodeDoorClosed"), !c.opens);
    }
    // the code door keeps nothing: it is shut again at the next start
    restart();
    EXPECT_TRUE(active("CodeDoorClosed"));
    EXPECT_FALSE(active("CodeDoorOpen"));
}

}  // namespace
}  // namespace gloam::test
