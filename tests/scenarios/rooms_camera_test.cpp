// The handheld camera and the batteries in the Rooms: the camera taken and remembered, raised twice
// within a second, a lowering that cancels a raise, the night light and what only it shows, the
// zoom slider, and the battery count up to 10 and beyond.
#include "game/camera/CamController.h"
#include "game/camera/SaveBattery.h"
#include "scenarios/rooms_fixture.h"

namespace gloam::test {
namespace {

class RoomsCamera : public Rooms {
  protected:
    void takeCamera() {
        walkTo(-6, -18.6f);
        ASSERT_TRUE(active("TakeCamera"));
        tap("TakeCamera");
        tap("CloseCameraPaper");
    }
    CamController& rig() { return component<CamController>("CameraRig"); }
    // the recorder's own view, drawn over the player's while the camera is up
    Camera& view() { return component<Camera>("HandheldCamera"); }
    bool fisheye() { return component<Fisheye>("HandheldCamera").enabled(); }
    bool nightLook() { return component<NightVision>("HandheldCamera").enabled(); }
    Slider& zoom() { return component<Slider>("ZoomSlider"); }
    std::string text(const std::string& name) { return component<Text>(name).text; }
};

TEST_F(RoomsCamera, TheCameraIsTakenOnceAndRemembered) {
    EXPECT_TRUE(active("StoreDoorClosed"));
    walkTo(-6, -18.6f);
    audio().clearPlays();
    tap("TakeCamera");
    EXPECT_TRUE(active("CameraButton"));
    EXPECT_FALSE(active("Camcorder"));
    EXPECT_FALSE(active("StoreDoorClosed"));
    EXPECT_TRUE(active("StoreDoorOpened"));
    EXPECT_TRUE(active("CameraPaper"));
    EXPECT_TRUE(active("CameraPaperClose"));
    EXPECT_TRUE(active("PickupSound"));
    EXPECT_EQ(audio().countOf("pickup"), 1u);
    EXPECT_EQ(storedInt("PlayerSettings_HaveCamera"), 1);
    wait(0.5f);
    EXPECT_FALSE(active("TakeCamera"));  // never again once held
    wait(1.05f);
    EXPECT_FALSE(active("PickupSound"));  // 1.5 s after the pick-up
    tap("CloseCameraPaper");
    EXPECT_FALSE(active("CameraPaper"));
    EXPECT_FALSE(active("CameraPaperClose"));

    restart();
    EXPECT_TRUE(active("CameraButton"));
    EXPECT_TRUE(active("StoreDoorOpened"));
    EXPECT_FALSE(active("StoreDoorClosed"));
    EXPECT_FALSE(active("Camcorder"));
    walkTo(-6, -18.6f);
    wait(0.5f);
    EXPECT_FALSE(active("TakeCamera"));
    EXPECT_FALSE(active("CameraPaper"));
}

TEST_F(RoomsCamera, TwoPressesWithinASecondRaiseItOnceASecondAfterTheFirst) {
    takeCamera();
    audio().clearPlays();
    tap("CameraButton");
    float first = clock().time();
    EXPECT_EQ(audio().countOf("camera_beep"), 1u);
    EXPECT_TRUE(active("HandheldCamera"));
    EXPECT_FALSE(active("Crosshair"));
    EXPECT_FALSE(rig().CamActive);
    wait(0.5f);
    tap("CameraButton");  // still raising: this raises again
    while (!rig().CamActive && clock().time() < first + 2)
        h->frames(1);
    EXPECT_NEAR(clock().time() - first, 1.0f, 0.03f);
    EXPECT_TRUE(active("CamObjects"));
    EXPECT_TRUE(active("NightButton"));
    EXPECT_TRUE(fisheye());
    EXPECT_EQ(zoom().value(), 68.0f);
    wait(0.6f);  // the second raise ends too and changes nothing
    EXPECT_TRUE(rig().CamActive);
    EXPECT_FALSE(rig().UsingNight);
}

TEST_F(RoomsCamera, LoweringCancelsARaiseStillWaiting) {
    takeCamera();
    tap("CameraButton");
    wait(0.5f);
    tap("CameraButton");  // a second raise, due half a second after the first
    wait(0.55f);
    ASSERT_TRUE(rig().CamActive);
    tap("CameraButton");  // lowered before the second raise ends
    EXPECT_FALSE(rig().CamActive);
    wait(1.0f);
    EXPECT_FALSE(rig().CamActive);
    EXPECT_FALSE(active("CamObjects"));
    EXPECT_FALSE(active("HandheldCamera"));
    EXPECT_TRUE(active("Crosshair"));
    EXPECT_FALSE(fisheye());
}

TEST_F(RoomsCamera, TheNightLightShowsTheHandprintsAndGoesOutWhenLowered) {
    takeCamera();
    tap("CameraButton");
    wait(1.1f);
    EXPECT_FALSE(active("Handprints"));
    tap("NightButton");
    EXPECT_TRUE(rig().UsingNight);
    EXPECT_TRUE(active("NightLight"));
    EXPECT_TRUE(nightLook());
    EXPECT_TRUE(active("Handprints"));
    tap("NightButton");
    EXPECT_FALSE(active("NightLight"));
    EXPECT_FALSE(nightLook());
    EXPECT_FALSE(active("Handprints"));
    tap("NightButton");
    ASSERT_TRUE(active("Handprints"));
    tap("CameraButton");  // lowered with the light on
    EXPECT_FALSE(rig().UsingNight);
    EXPECT_FALSE(active("NightLight"));
    EXPECT_FALSE(active("NightButton"));
    EXPECT_FALSE(nightLook());
    EXPECT_FALSE(active("Handprints"));
    // every raise starts with the light off
    tap("CameraButton");
    wait(1.1f);
    EXPECT_FALSE(rig().UsingNight);
    EXPECT_FALSE(active("Handprints"));
}

TEST_F(RoomsCamera, TheZoomSliderSetsTheViewOnlyWhileTheCameraIsUp) {
    takeCamera();
    float resting = view().fieldOfView;
    zoom().setValue(30);  // moved while lowered
    wait(0.2f);
    EXPECT_EQ(view().fieldOfView, resting);
    tap("CameraButton");
    wait(1.1f);
    EXPECT_EQ(zoom().value(), 68.0f);
    // a finger on the slider's left end zooms all the way in
    Rect r = object("ZoomSlider").transform().screenRect();
    play("down 0 " + num(r.x + 2) + " " + num(r.y + r.height / 2) + "\nwait 2\nup 0\nwait 1");
    EXPECT_NEAR(zoom().value(), 20.0f, 0.5f);
    EXPECT_EQ(view().fieldOfView, zoom().value());
    tap("CameraButton");
    EXPECT_EQ(view().fieldOfView, 68.0f);
    EXPECT_EQ(zoom().value(), 68.0f);
    zoom().setValue(40);
    wait(0.2f);
    EXPECT_EQ(view().fieldOfView, 68.0f);
}

TEST_F(RoomsCamera, WithoutHudEntriesTheCameraButtonDoesNothing) {
    takeCamera();
    rig().CamObjects.clear();
    tap("CameraButton");
    wait(1.2f);
    EXPECT_FALSE(active("HandheldCamera"));
    EXPECT_TRUE(active("Crosshair"));
    EXPECT_FALSE(rig().CamActive);
}

// Both counters show the count as it changes: the HUD's and the camera's battery mark.
TEST_F(RoomsCamera, BatteriesCountUpToTenAndAStoredTwelveShowsOnce) {
    struct Case {
        int before;                // stored before the level starts; -1: nothing stored
        const char* counterFirst;  // the HUD counter at the first frame
        const char* counterLater;
        const char* markAfter;  // the camera's battery mark after the press
        int storedAfter;
        bool taken;
    } cases[] = {
        {-1, "0 / 10", "0 / 10", "1 / 10", 1, true},      {8, "8 / 10", "8 / 10", "9 / 10", 9, true},
        {9, "9 / 10", "9 / 10", "10 / 10", 10, true},     {10, "10 / 10", "10 / 10", "10 / 10", 10, false},
        {12, "12 / 10", "10 / 10", "10 / 10", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        h->world().prefs().deleteAll();
        if (c.before >= 0) store("PlayerSettings_Batterys", c.before);
        restart(0);
        h->frames(1);
        EXPECT_EQ(text("BatteryCounterText"), c.counterFirst);
        EXPECT_EQ(text("BatteryCount"), c.before > 0 ? std::to_string(c.before) + " / 10" : "0 / 10");
        h->frames(1);
        EXPECT_EQ(text("BatteryCounterText"), c.counterLater);
        EXPECT_TRUE(active("BatteryCounter"));

        walkTo(-12, -18.6f);
        ASSERT_TRUE(active("TakeBattery1"));
        tap("TakeBattery1");
        h->frames(1);
        EXPECT_EQ(text("BatteryCount"), c.markAfter);
        EXPECT_EQ(text("BatteryCounterText"), c.markAfter) << "the HUD's counter agrees with the camera's";
        EXPECT_EQ(storedInt("PlayerSettings_Batterys"), c.storedAfter);
        EXPECT_EQ(h->object("Battery") != nullptr, !c.taken);
        // a battery left lying shows its prompt again while the player stands near
        EXPECT_EQ(active("TakeBattery1"), !c.taken);
    }
}

}  // namespace
}  // namespace gloam::test
