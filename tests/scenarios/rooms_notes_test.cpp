// Notes, the picture and the radio in the Rooms: notes read and gone at the next start, typed on
// paper, two halves of one page sharing a PaperID, the picture's prompt hidden until its view is
// closed, and the radio's knocks timed in real time through a pause while its line waits in game time.
#include <algorithm>

#include "engine/text/text_layout.h"
#include "engine/ui/ui_system.h"
#include "scenarios/rooms_fixture.h"

namespace gloam::test {
namespace {

TEST_F(Rooms, ANoteReadIsGoneWithItsMarkerAtTheNextStart) {
    EXPECT_FALSE(active("Note1View"));
    walkTo(-33, -18.6f);
    ASSERT_TRUE(active("ReadNote1"));
    EXPECT_TRUE(active("Note1Marker"));
    audio().clearPlays();
    EXPECT_TRUE(component<MeshRenderer>("Note1Marker").enabled());  // near: the marker shows
    tap("ReadNote1");
    EXPECT_TRUE(active("Note1View"));
    EXPECT_EQ(audio().countOf("paper"), 1u);
    EXPECT_FALSE(active("Note1"));
    EXPECT_FALSE(active("Note1Marker"));
    EXPECT_FALSE(active("ReadNote1"));
    EXPECT_EQ(storedInt("PlayerSettings_Readed1"), 1);
    // reading does not lock the player: the joystick still walks while the view is open
    Vector3 before = playerPosition();
    play("stick 0 -1 20");
    EXPECT_GT(Vector3::distance(playerPosition(), before), 0.5f);
    tap("CloseNote1");
    EXPECT_FALSE(active("Note1View"));

    restart();
    EXPECT_FALSE(active("Note1"));
    EXPECT_FALSE(active("Note1Marker"));
    EXPECT_FALSE(active("Note1View"));
    EXPECT_TRUE(active("Note2a"));  // the other notes are still unread
}

// A note open over the HUD: every control of the HUD lies under its dark backdrop alike (ZOOM and
// the camera's buttons too), and Back closes it without pausing.
TEST_F(Rooms, AnOpenNoteDimsTheWholeHudAndBackClosesIt) {
    walkTo(-33, -18.6f);
    tap("ReadNote1");
    ASSERT_TRUE(active("Note1View"));
    std::vector<GameObject*> order = UiSystem::drawOrder(h->world());
    auto at = [&](const std::string& name) {
        auto it = std::find(order.begin(), order.end(), &object(name));
        return it == order.end() ? -1 : int(it - order.begin());
    };
    int backdrop = -1;
    for (auto* t : object("Note1View").transform().children())
        if (t->gameObject().name() == "Backdrop") backdrop = at("Note1View") + 1;
    ASSERT_GT(backdrop, 0);
    for (const char* control : {"PauseButton", "JumpButton", "RunButton", "CrouchButton", "ZoomButton"}) {
        ASSERT_GE(at(control), 0) << control;
        EXPECT_LT(at(control), backdrop) << control << " is drawn over the note";
    }
    play("key down escape\nwait 1\nkey up escape\nwait 1");
    EXPECT_FALSE(active("Note1View"));
    EXPECT_FALSE(component<PauseMenuController>("PauseMenu").InPause);
}

// A note opens as a typed page: its writing is laid out in the notes' typewriter, on the painted
// sheet of paper.
TEST_F(Rooms, ANoteOpensAsATypedPageOnPaper) {
    walkTo(-33, -18.6f);
    tap("ReadNote1");
    ASSERT_TRUE(active("Note1View"));
    GameObject* sheet = nullptr;
    for (auto* t : object("Note1View").transform().children())
        if (t->gameObject().name() == "Sheet") sheet = &t->gameObject();
    ASSERT_TRUE(sheet);
    auto* paper = sheet->getComponent<Image>();
    ASSERT_TRUE(paper && paper->sprite);
    EXPECT_EQ(paper->sprite->name(), "note_paper");
    ASSERT_EQ(sheet->transform().children().size(), 1u);
    GameObject& writing = sheet->transform().children()[0]->gameObject();
    auto* text = writing.getComponent<Text>();
    ASSERT_TRUE(text && !text->text.empty());

    Font font;
    std::string err;
    ASSERT_TRUE(font.init(err, {{}, true})) << err;
    ASSERT_FALSE(font.noteFaceFile().empty()) << font.noteFaceMissing();
    TextLayouter texts(font);
    FittedText fitted = texts.fit(*text, writing.transform().screenRect(), writing.transform().canvasScale());
    EXPECT_TRUE(fitted.fits);
    size_t letters = 0, typed = 0;
    for (auto& g : fitted.layout->glyphs)
        if (isVisibleChar(g.c))
            ++letters, typed += font.faceFiles().at(size_t(g.glyph.face)) == font.noteFaceFile();
    EXPECT_GT(letters, 20u);
    EXPECT_EQ(typed, letters) << "every letter of the English note from the typewriter";
}

TEST_F(Rooms, TwoNotesSharingAnIdAreReadTogether) {
    walkTo(-28, -18.6f);
    tap("ReadNote2a");
    tap("CloseNote2a");
    EXPECT_FALSE(active("Note2a"));
    EXPECT_TRUE(active("Note2b"));  // until the next start, the other half still lies there
    EXPECT_EQ(storedInt("PlayerSettings_Readed2"), 1);
    restart();
    EXPECT_FALSE(active("Note2a"));
    EXPECT_FALSE(active("Note2b"));
    EXPECT_FALSE(active("Note2bMarker"));
}

TEST_F(Rooms, ThePicturesPromptStaysHiddenUntilItsViewIsClosed) {
    walkTo(-20, -19.3f);
    ASSERT_TRUE(active("LookPicture"));
    tap("LookPicture");
    EXPECT_TRUE(active("PictureView"));
    EXPECT_FALSE(active("LookPicture"));
    wait(1.0f);  // standing at the picture, the view open
    EXPECT_FALSE(active("LookPicture"));
    tap("ClosePicture");
    EXPECT_FALSE(active("PictureView"));
    EXPECT_TRUE(active("LookPicture"));
    tap("LookPicture");  // and it can be looked at again
    EXPECT_TRUE(active("PictureView"));
    EXPECT_FALSE(hasKey("PlayerSettings_Readed0"));
}

TEST_F(Rooms, TheRadiosKnocksRunOutInRealTimeThroughAPause) {
    walkTo(-16, -18.6f);
    audio().clearPlays();
    tap("TurnOnRadio");
    EXPECT_TRUE(object("KnocksCaption").activeSelf());
    EXPECT_TRUE(object("RadioText").activeSelf());
    EXPECT_EQ(audio().countOf("knocks"), 1u);
    wait(1.0f);
    tap("PauseButton");
    wait(2.0f);  // real time: the knocks end 2.7 s after the press, paused or not
    EXPECT_FALSE(object("KnocksCaption").activeSelf());
    EXPECT_TRUE(object("RadioText").activeSelf());  // its 3 s are game time, frozen
    tap("ResumeButton");
    wait(1.8f);
    EXPECT_TRUE(object("RadioText").activeSelf());
    wait(0.3f);
    EXPECT_FALSE(object("RadioText").activeSelf());

    // pressed again before the knocks end, they last 2.7 s from the latest press, and start afresh
    tap("TurnOnRadio");
    wait(2.0f);
    tap("TurnOnRadio");
    EXPECT_EQ(audio().countOf("knocks"), 3u);
    wait(2.5f);
    EXPECT_TRUE(object("KnocksCaption").activeSelf());
    wait(0.3f);
    EXPECT_FALSE(object("KnocksCaption").activeSelf());
}

}  // namespace
}  // namespace gloam::test
