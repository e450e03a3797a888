// The Rooms scene loads with every interactable in its resting state.
#include "scenarios/rooms_fixture.h"

namespace gloam::test {
namespace {

TEST_F(Rooms, StartsWithEveryThingInPlaceAndNoPromptShown) {
    // EXPECT rather than ASSERT keeps the loop going, so one run reports each object in the wrong
    // state, by the name streamed after it.
    for (const char* shown : {"Key", "Door1Locked", "Note1", "Crowbar", "Boards", "Camcorder", "Battery",
                              "Grate", "SewerDoorLeaf", "Crosshair", "BatteryCounter"})
        EXPECT_TRUE(active(shown)) << shown;
    for (const char* hidden : {"DoorOpened", "CameraButton", "NightButton", "CamObjects", "HandheldCamera",
                               "NoteView", "PictureView", "CameraPaper", "Handprints", "LockedText"})
        EXPECT_FALSE(active(hidden)) << hidden;
    // Searched by tag, so a prompt added later under this tag is checked without being named in
    // the lists above.
    EXPECT_TRUE(h->world().findAllWithTag("Prompt").empty());
    // The streamed message is evaluated only when the check fails, so front() is reached only with
    // an entry in the log.
    EXPECT_TRUE(h->errorLog().empty()) << h->errorLog().front();
}

}  // namespace
}  // namespace gloam::test
