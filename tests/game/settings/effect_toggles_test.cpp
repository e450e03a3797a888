// The nine effect toggles and Menu_Options, pressed through their buttons on a canvas as a finger
// presses them: the first run, two presses, the stored flags and what a restart applies.
#include <functional>

#include "support/scene_fixture.h"

using namespace gloam;

namespace {

// Every toggle with its button and check mark; the effects sit on one camera.
std::string togglesScene(int sceneID) {
    // Builds one button as JSON. The id becomes three object ids: "b" + id for the button, "t" +
    // id for the object whose script it calls, "m" + id for the check mark, which is a child of
    // the button. For "Bloom" a press on BloomButton calls PlayerSettings_Bloom.Set on tBloom, and
    // BloomMark is what should appear.
    auto button = [](const std::string& id, const std::string& script, int x, int y) {
        return R"({"id": "b)" + id + R"(", "name": ")" + id + R"(Button",
          "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
               std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [100, 60]},
          "components": [{"type": "Image"},
                         {"type": "Button", "onClick": [{"target": "t)" +
               id + R"(", "call": ")" + script +
               R"(.Set"}]}],
          "children": [{"id": "m)" +
               id + R"(", "name": ")" + id + R"(Mark"}]})";
    };
    // The sceneID ends up as the suffix of the stored keys, so 0 gives "PlayerSettings_Bloom0".
    // Cam and MenuCam carry the same three colour corrections, which lets a test tell what the
    // colour toggle drives from what Menu_Options drives. ColorLight and FpsText are not marked
    // inactive, so a first run that shows them off had to switch them off.
    std::string s = R"({"objects": [
      {"id": "settings", "name": "Settings", "components": [{"type": "Save", "sceneID": )" +
                    std::to_string(sceneID) + R"(}]},
      {"id": "cam", "name": "Cam", "components": [{"type": "Camera"},
          {"type": "Antialiasing"}, {"type": "Bloom"}, {"type": "BloomAndFlares"},
          {"type": "ColorCorrectionCurves"}, {"type": "ColorCorrectionLookup"}, {"type": "ColorCorrectionRamp"},
          {"type": "GlobalFog"}, {"type": "CameraMotionBlur"}, {"type": "SunShafts"}]},
      {"id": "menucam", "name": "MenuCam", "components": [{"type": "Camera"},
          {"type": "ColorCorrectionCurves"}, {"type": "ColorCorrectionLookup"}, {"type": "ColorCorrectionRamp"}]},
      {"id": "water", "name": "Water", "components": [{"type": "Water", "quality": 1}]},
      {"id": "light", "name": "ColorLight"},
      {"id": "fpsobj", "name": "FpsText"},
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [)";
    // The first argument has to equal Toggle::name, because the tests tap name + "Button" and read
    // name + "Mark". The buttons are 100 wide and stand 150 apart in two rows, so a tap on one
    // cannot land on its neighbour.
    s += button("AntiAliasing", "PlayerSettings_AntiAliasing", 100, 100) + ",";
    s += button("Bloom", "PlayerSettings_Bloom", 250, 100) + ",";
    s += button("Color", "PlayerSettings_Color", 400, 100) + ",";
    s += button("FPSCounter", "PlayerSettings_FPSCounter", 550, 100) + ",";
    s += button("GlobalFog", "PlayerSettings_GlobalFog", 700, 100) + ",";
    s += button("MotionBlur", "PlayerSettings_MotionBlur", 100, 300) + ",";
    s += button("SunShafts", "PlayerSettings_SunShafts", 250, 300) + ",";
    s += button("VSync", "PlayerSettings_VSync", 400, 300) + ",";
    s += button("Water", "PlayerSettings_Water", 550, 300);
    // The scripts sit on objects of their own outside the canvas. Their fields are filled by name,
    // and Water names its mark markOb where the others say MarkObject, so a copied line needs its
    // field names checked. Menu_Options has no button and no mark.
    s += R"(]},
      {"id": "tAntiAliasing", "name": "T1", "components": [{"type": "PlayerSettings_AntiAliasing", "c1": "cam",
          "MarkObject": "mAntiAliasing", "SV": "settings"}]},
      {"id": "tBloom", "name": "T2", "components": [{"type": "PlayerSettings_Bloom", "c1": "cam", "c2": "cam",
          "MarkObject": "mBloom", "SV": "settings"}]},
      {"id": "tColor", "name": "T3", "components": [{"type": "PlayerSettings_Color", "c1": "cam", "c2": "cam",
          "c3": "cam", "MarkObject": "mColor", "SV": "settings", "light": "light"}]},
      {"id": "tFPSCounter", "name": "T4", "components": [{"type": "PlayerSettings_FPSCounter",
          "MarkObject": "mFPSCounter", "FPS": "fpsobj", "SV": "settings"}]},
      {"id": "tGlobalFog", "name": "T5", "components": [{"type": "PlayerSettings_GlobalFog", "c1": "cam",
          "MarkObject": "mGlobalFog", "SV": "settings"}]},
      {"id": "tMotionBlur", "name": "T6", "components": [{"type": "PlayerSettings_MotionBlur", "c1": "cam",
          "MarkObject": "mMotionBlur", "SV": "settings"}]},
      {"id": "tSunShafts", "name": "T7", "components": [{"type": "PlayerSettings_SunShafts", "c1": "cam",
          "MarkObject": "mSunShafts", "SV": "settings"}]},
      {"id": "tVSync", "name": "T8", "components": [{"type": "PlayerSettings_VSync", "MarkObject": "mVSync",
          "SV": "settings"}]},
      {"id": "tWater", "name": "T9", "components": [{"type": "PlayerSettings_Water", "waterQuality": "water",
          "SV": "settings", "markOb": "mWater"}]},
      {"id": "menuopts", "name": "MenuOptions", "components": [{"type": "Menu_Options", "SV": "settings",
          "c1": "menucam", "c2": "menucam", "c3": "menucam"}]}
    ]})";
    return s;
}

// One row per option, so a single loop can put them all through the same steps. A new option needs
// a row here as well as a button and a script object in togglesScene.
struct Toggle {
    const char* name;  // the button is NAME + "Button", the check mark NAME + "Mark"
    // Stored without the scene's number; the tests append "0" to match sceneID 0.
    const char* key;
    // Must not be null: the tests read its first character to decide whether a line is expected.
    const char* onLine;  // "" for none
    const char* offLine;
    // The state of everything the option drives, each true when on.
    std::function<std::vector<bool>(test::Harness&)> driven;
};

// Looks only at Cam, not at MenuCam. Both the object and the component have to exist, as neither
// pointer is checked.
template <class E>
bool effectOn(test::Harness& h) {
    return h.object("Cam")->getComponent<E>()->enabled();
}

// Built on the first call and shared by the tests after that. The functions keep no pointers into
// a world and look everything up in the harness they are given, so the same table still works
// after a restart. The order here is the order of the presses.
const std::vector<Toggle>& toggles() {
    static const std::vector<Toggle> t = {
        {"AntiAliasing", "PlayerSettings_AntiAliasing", "PLAYER SETTINGS: ANTI-ALIASING ON",
         "PLAYER SETTINGS: ANTI-ALIASING OFF",
         [](test::Harness& h) { return std::vector{effectOn<Antialiasing>(h)}; }},
        {"Bloom", "PlayerSettings_Bloom", "PLAYER SETTINGS: BLOOM ON", "PLAYER SETTINGS: BLOOM OFF",
         [](test::Harness& h) {
             // Two effects hang on one toggle. Returning both catches a script that switches one
             // and forgets the other.
             return std::vector{effectOn<Bloom>(h), effectOn<BloomAndFlares>(h)};
         }},
        {"Color", "PlayerSettings_Color", "PLAYER SETTINGS: COLOR CORRECTION ON",
         "PLAYER SETTINGS: COLOR CORRECTION OFF",
         [](test::Harness& h) {
             // Three effects and the active state of a separate object, so Color yields four
             // values that must agree.
             return std::vector{effectOn<ColorCorrectionCurves>(h), effectOn<ColorCorrectionLookup>(h),
                                effectOn<ColorCorrectionRamp>(h), h.active("ColorLight")};
         }},
        {"FPSCounter", "PlayerSettings_FPSCounter", "PLAYER SETTINGS: FPS COUNTER ON",
         "PLAYER SETTINGS: FPS COUNTER OFF",
         [](test::Harness& h) { return std::vector{h.active("FpsText")}; }},
        {"GlobalFog", "PlayerSettings_GlobalFog", "PLAYER SETTINGS: GLOBAL-FOG ON",
         "PLAYER SETTINGS: GLOBAL-FOG OFF",
         [](test::Harness& h) { return std::vector{effectOn<GlobalFog>(h)}; }},
        // The motion blur is stored under a key not named after its script.
        {"MotionBlur", "PlayerSettings_Blur", "PLAYER SETTINGS: BLUR ON", "PLAYER SETTINGS: BLUR OFF",
         [](test::Harness& h) { return std::vector{effectOn<CameraMotionBlur>(h)}; }},
        {"SunShafts", "PlayerSettings_SunShafts", "PLAYER SETTINGS: SUN SHAFTS ON",
         "PLAYER SETTINGS: SUN SHAFTS OFF",
         [](test::Harness& h) { return std::vector{effectOn<SunShafts>(h)}; }},
        {"VSync", "PlayerSettings_VSync", "PLAYER SETTINGS: VSYNC ON", "PLAYER SETTINGS: VSYNC OFF",
         [](test::Harness& h) {
             // VSync has no component to look at; it shows in the target frame rate, 60 when on
             // and 9999 when off. The range check comes first because another rate, say 30, would
             // otherwise pass as off.
             int fps = h.world().system().targetFrameRate();
             EXPECT_TRUE(fps == 60 || fps == 9999) << fps;
             return std::vector{fps == 60};
         }},
        {"Water", "PlayerSettings_Water", "", "",
         [](test::Harness& h) {
             // The same guard as for VSync: without it a quality that is neither High nor Low
             // would count as off.
             int q = h.object("Water")->getComponent<Water>()->quality;
             EXPECT_TRUE(q == Water::High || q == Water::Low) << q;
             return std::vector{q == Water::High};
         }},
    };
    return t;
}

class EffectToggles : public test::SceneFixture {
  protected:
    // Compares the check mark and everything the option drives with one expected state. The trace
    // adds the toggle and the moment to a failure, since the loops run the same lines for nine
    // options.
    void expectState(const Toggle& t, bool on, const char* when) {
        SCOPED_TRACE(std::string(t.name) + ", " + when);
        EXPECT_EQ(h->active(std::string(t.name) + "Mark"), on);
        for (bool d : t.driven(*h))
            EXPECT_EQ(d, on);
    }
};

TEST_F(EffectToggles, FirstRunIsOffThenTwoPressesComeBackAndTheStoreFollows) {
    load(togglesScene(0));
    for (const Toggle& t : toggles())
        expectState(t, false, "first run");
    // getInt reads 0 for a missing key just as for a stored 0, so only hasKey can show that the
    // start wrote nothing.
    for (const Toggle& t : toggles())
        EXPECT_FALSE(prefs().hasKey(std::string(t.key) + "0")) << t.key;
    EXPECT_EQ(system().targetFrameRate(), 9999);

    // Each pass presses its button twice and ends with the option off, so the next option starts
    // from the same state as the first did.
    for (const Toggle& t : toggles()) {
        SCOPED_TRACE(t.name);
        std::string button = std::string(t.name) + "Button";
        // The log is compared as a whole below, so lines from earlier presses have to go first.
        // One press must give exactly one line.
        h->clearLogs();
        // An empty string means that the script ran through. If the tap failed, the checks below
        // would say nothing about the toggle, hence ASSERT.
        ASSERT_EQ(play("tap " + button + "\nwait 1"), "");
        expectState(t, true, "one press");
        EXPECT_EQ(prefs().getInt(std::string(t.key) + "0"), 1);
        // Water has an empty line here and is expected to log nothing at all.
        if (*t.onLine)
            EXPECT_EQ(h->infoLog(), std::vector<std::string>{t.onLine});
        else
            EXPECT_TRUE(h->infoLog().empty());

        h->clearLogs();
        ASSERT_EQ(play("tap " + button + "\nwait 1"), "");
        expectState(t, false, "two presses");
        // Off must be stored as a 0, not by removing the key; the value alone would not show the
        // difference.
        EXPECT_TRUE(prefs().hasKey(std::string(t.key) + "0"));
        EXPECT_EQ(prefs().getInt(std::string(t.key) + "0"), 0);
        if (*t.offLine)
            EXPECT_EQ(h->infoLog(), std::vector<std::string>{t.offLine});
        else
            EXPECT_TRUE(h->infoLog().empty());
    }
    EXPECT_TRUE(h->errorLog().empty());
}

TEST_F(EffectToggles, ARestartAppliesWhatWasStoredAndAnotherSceneIdKeepsItsOwn) {
    load(togglesScene(0));
    // The nine presses go into one script, so here the options are all on together, unlike the
    // test above where each is switched off before the next.
    std::string taps;
    for (const Toggle& t : toggles())
        taps += std::string("tap ") + t.name + "Button\nwait 1\n";
    ASSERT_EQ(play(taps), "");

    // The store outlives the restart while the world is built anew, so an option that is on now
    // can only have got there from its stored flag.
    restart(togglesScene(0));
    for (const Toggle& t : toggles())
        expectState(t, true, "restart");
    EXPECT_TRUE(h->infoLog().empty());  // starting applies, it neither logs nor stores

    // Settings of another sceneID start from nothing.
    restart(togglesScene(3));
    // With sceneID 3 the flags would be read from keys such as "PlayerSettings_Bloom3", which do
    // not exist. Those ending in 0 were stored as 1 above, so a script that left out the scene's
    // number would come up on here.
    for (const Toggle& t : toggles())
        expectState(t, false, "sceneID 3");
}

TEST_F(EffectToggles, MenuOptionsFollowsTheColourFlagAtItsOwnStartOnly) {
    load(togglesScene(0));
    // Looks MenuCam up on each call instead of keeping a pointer, because the restart below
    // replaces the world it belongs to.
    auto menuEffects = [&] {
        GameObject* cam = h->object("MenuCam");
        return std::vector{cam->getComponent<ColorCorrectionCurves>()->enabled(),
                           cam->getComponent<ColorCorrectionLookup>()->enabled(),
                           cam->getComponent<ColorCorrectionRamp>()->enabled()};
    };
    EXPECT_EQ(menuEffects(), std::vector<bool>(3, false));
    ASSERT_EQ(play("tap ColorButton\nwait 2"), "");
    EXPECT_EQ(menuEffects(), std::vector<bool>(3, false));  // a later press does not reach it
    EXPECT_EQ(prefs().getInt("PlayerSettings_Color0"), 1);

    // The flag is now 1 before Menu_Options starts, the one thing that differs from the first
    // load.
    restart(togglesScene(0));
    EXPECT_EQ(menuEffects(), std::vector<bool>(3, true));
    EXPECT_EQ(prefs().getInt("PlayerSettings_Color0"), 1);  // it never writes the flag
}

}  // namespace
