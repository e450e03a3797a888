// Input scripts and random touches, through the same touches a player makes: walking to a thing
// by its name, and a monkey that keeps off the controls that erase progress or quit.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/loader.h"
#include "support/harness.h"

namespace gloam {
namespace {

float flat(Vector3 a, Vector3 b) {
    // Measures on the floor plane, with z as the second axis, so a difference in height does not
    // count.
    return Vector2::distance({a.x, a.z}, {b.x, b.z});
}

TEST(InputScript, WalktoAndFaceTakeTheNameOfAnObject) {
    test::Harness h;
    ASSERT_TRUE(h.open("Arena").empty());
    h.frames(60);  // the player drops onto the floor
    GameObject& player = *h.object("_FPSPlayer");
    const Vector3 lamp = h.object("BulbCrate")->transform().position();
    // play() hands back the error text, so an empty string means the script ran without one.
    ASSERT_EQ(h.play("walkto BulbCrate\nwait 1"), "");
    EXPECT_LT(flat(player.transform().position(), lamp), 0.5f);

    const Vector3 north = h.object("BulbNorth")->transform().position();
    ASSERT_EQ(h.play("face BulbNorth\nwait 1"), "");
    // Read again because the walk has moved the player, and the expected angle depends on where it
    // now stands.
    Vector3 at = player.transform().position();
    // With x as the first argument the angle counts from +z towards +x: an object straight along
    // +x is at 90 degrees.
    float want = std::atan2(north.x - at.x, north.z - at.z) * mathf::kRad2Deg;
    // The remainder folds the difference into -180 to 180, so a yaw of 359 against a wanted 1
    // counts as 2 degrees off and not 358.
    EXPECT_NEAR(std::remainder(player.transform().eulerAngles().y - want, 360.0f), 0.0f, 2.5f);
}

TEST(InputScript, AWalkToANameThatIsNotThereFailsWithItsLine) {
    test::Harness h;
    ASSERT_TRUE(h.open("Arena").empty());
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"wait 1\nwalkto Nowhere", "script:2: no object named \"Nowhere\""},
        {"walkto 5", "script:1: \"walkto\" takes X Z or the name of an object, then the frames it may take"},
        {"face BulbNorth 30", "script:1: \"face\" takes X Z or the name of an object"},
        {"walkto BulbCrate soon", "script:1: \"soon\" is not a whole number from 1 to 10000000"},
    };
    for (auto& c : cases)
        EXPECT_EQ(h.play(c.script), c.error) << c.script;
}

TEST(InputScript, APadCommandThatIsMalformedFailsBeforeTheRunWithItsLine) {
    // These go straight to parseInputScript() with no harness or scene, which shows that the
    // mistakes are found by parsing alone.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"pad", "script:1: \"pad\" takes"},
        {"pad wiggle", "script:1: pad takes stick, trigger, button, press, connect or disconnect"},
        {"pad stick middle 0 1", "script:1: pad stick takes left or right"},
        {"pad stick left 0", "script:1: pad stick takes left or right and X Y"},
        {"pad stick left 0 2", "script:1: pad stick takes values from -1 to 1"},
        {"pad stick right x 0", "script:1: \"x\" is not a number"},
        {"pad trigger left -0.5", "script:1: pad trigger takes values from 0 to 1"},
        {"wait 1\npad button z down", "script:2: unknown controller button \"z\""},
        {"pad button a sideways", "script:1: pad button takes a button and down or up"},
        {"pad press", "script:1: pad press takes a button"},
        {"pad connect now", "script:1: pad connect takes nothing more"},
    };
    for (auto& c : cases) {
        // Fresh for each case, so that no command or message from an earlier script can affect the
        // next check.
        std::vector<InputCommand> out;
        std::string error;
        EXPECT_FALSE(parseInputScript(c.script, "script", out, error)) << c.script;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. An expected text may therefore stop early, as the one for a bare "pad" does.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << ": " << error;
    }
    std::vector<InputCommand> out;
    std::string error;
    // The accepted script uses limit values too, -1 for a stick and 1 for a trigger, and its five
    // lines must give five commands.
    EXPECT_TRUE(
        parseInputScript("pad stick left -1 0.5\npad trigger right 1\npad button dpup down\npad press start\n"
                         "pad disconnect",
                         "script", out, error))
        << error;
    EXPECT_EQ(out.size(), 5u);
}

TEST(InputScript, AClickIsDownAndUpBeforeOneFrameAndPressesAllTheSame) {
    test::Harness h;
    ASSERT_TRUE(h.open("Arena").empty());
    h.frames(2);
    // The wait leaves room for the second frame, in which the release makes the button act.
    ASSERT_EQ(h.play("click PauseButton\nwait 2"), "");
    EXPECT_TRUE(h.active("PauseCanvas"));
    // a click is told as a press in its frame and a release in the next, where the button acts
    ASSERT_EQ(h.play("click ResumeButton\nwait 2\nclick PauseButton\nwait 2\nclick ResumeButton\nwait 2"),
              "");
    // The three clicks resume, pause and resume again, so the canvas ends hidden only if each of
    // them took effect.
    EXPECT_FALSE(h.active("PauseCanvas"));
    EXPECT_TRUE(h.active("PlayerCanvas"));
}

// A canvas with a plain button and two that erase every stored value: one lies over the middle of
// the plain button, so a finger aimed at the plain one can land on it; the other quits as well.
std::string buttons() {
    // Builds the JSON of one button. Its anchors are at the parent's corner, so x and y count from
    // there. An empty call leaves onClick out; any other is sent to the object with the id
    // "reset".
    auto button = [](const std::string& id, float x, float y, float w, float h, const std::string& call) {
        char rect[200];
        std::snprintf(
            rect, sizeof rect,
            R"("rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [%g, %g], "sizeDelta": [%g, %g]})",
            x, y, w, h);
        std::string click =
            call.empty() ? "" : R"(, "onClick": [{"target": "reset", "call": ")" + call + "\"}]";
        return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", )" + rect +
               R"(, "components": [{"type": "Image"}, {"type": "Button")" + click + "}]}";
    };
    // DeleteAllOnTop shares its centre with Plain but has half its width and height, so it covers
    // a quarter of it. The other three quarters stay free for a harmless press.
    return R"({"objects": [{"id": "reset", "name": "Reset", "components": [{"type": "deleteAllFiles"}]},
        {"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [)" +
           button("Plain", 640, 360, 600, 400, "") + "," +
           button("DeleteAllOnTop", 640, 360, 300, 200, "deleteAllFiles.Crash") + "," +
           button("Leave", 1100, 650, 200, 80, "deleteAllFiles.DeleteAllFiles") + "]}]}";
}

TEST(Monkey, NeverPressesWhatErasesProgressOrQuits) {
    test::Harness h;
    std::string err;
    auto doc = parseJson(buttons(), "buttons", err);
    ASSERT_TRUE(doc) << err;
    SceneLoader loader(h.world(), test::assetsDir());
    BuildResult r = loader.build("Buttons", *doc);
    ASSERT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems.front());
    h.world().introduce(r.roots);
    int plain = 0;
    // Plain has no action in the JSON, so its presses are counted by a listener added here.
    r.ids["Plain"]->getComponent<Button>()->onClick.addListener([&] { ++plain; });
    // A stored value to watch: if either erasing button were pressed, this key would be gone at
    // the end.
    h.world().prefs().setInt("PlayerSettings_Kept", 1);

    h.input().setMonkey(5);
    h.frames(4000);
    EXPECT_TRUE(h.world().prefs().hasKey("PlayerSettings_Kept")) << "the progress was erased";
    EXPECT_FALSE(h.system().quitRequested());
    // Without this the test would also pass with a monkey that pressed nothing at all.
    EXPECT_GT(plain, 20) << "the random fingers pressed the plain button too seldom";
}

}  // namespace
}  // namespace gloam
