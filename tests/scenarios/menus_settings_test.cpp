// The options players reach for first, through the pause menu as a player reaches them: the
// brightness (and its screen on the first start), the three volumes, vibration, captions and
// inverted look; each stored in the shared settings, applied at once and at the next start, and
// none of them touching what the other options keep.
#include <cmath>
#include <map>

#include "engine/store/sqlite_store.h"
#include "game/player/FirstPersonController.h"
#include "game/settings/SharedSettings.h"
#include "scenarios/menus_fixture.h"

namespace gloam::test {
namespace {

class NewSettings : public MenuScenes {
  public:
    void openOptions() { play("wait 5\ntap PauseButton\nwait 1\ntap OptionsButton\nwait 1"); }
    // The options' third page (the brightness, the volumes, vibration) and its fourth (captions, look).
    void toSoundPage() { play("tap OptionsNextPageButton\nwait 1\ntap OptionsSoundPageButton\nwait 1"); }
    void toCaptionsPage() { play("tap OptionsCaptionsPageButton\nwait 1"); }
    // A finger on a slider at `share` of its width.
    void touchSlider(const std::string& name, float share) {
        Rect r = h->object(name)->transform().screenRect();
        std::string x = std::to_string(r.x + r.width * share), y = std::to_string(r.y + r.height / 2);
        play("down 3 " + x + " " + y + "\nwait 1\nup 3\nwait 1");
    }
    std::map<std::string, std::string> storedEntries() {
        std::map<std::string, std::string> all;
        auto* store = dynamic_cast<SqliteStore*>(h->world().storeModule());
        if (!store) return all;
        for (auto& e : store->entries())
            all[e.key] = e.type + " " + e.value;
        return all;
    }
    MouseLook& look() { return h->component<FirstPersonController>("_FPSPlayer")->m_MouseLook; }
    float volume(AudioGroup g) { return h->world().audio().volume(g); }
};

struct NewKey {
    const char* key;  // in the shared settings: followed by 0
    bool isFloat;
    float value;  // what the touches below choose
};
const NewKey kNewKeys[] = {
    {"PlayerSettings_Brightness", true, 1.25f},    {"PlayerSettings_MasterVolume", true, 0.5f},
    {"PlayerSettings_EffectsVolume", true, 0.25f}, {"PlayerSettings_AmbienceVolume", true, 0.75f},
    {"PlayerSettings_Haptics", false, 0},          {"PlayerSettings_Captions", false, 0},
    {"PlayerSettings_CaptionsLarge", false, 1},    {"PlayerSettings_CaptionsPlate", false, 1},
    {"PlayerSettings_InvertY", false, 1},
};

TEST_F(NewSettings, EachIsStoredAppliedAtOnceAndAtTheNextStartAndLeavesEveryOtherKeyAsItWas) {
    start("Arena");
    // the first start: full volumes, the picture as drawn, vibration and captions on, look as ever
    EXPECT_FLOAT_EQ(h->system().brightness(), 1);
    for (AudioGroup g : {AudioGroup::Master, AudioGroup::Effects, AudioGroup::Ambience})
        EXPECT_FLOAT_EQ(volume(g), 1);
    EXPECT_TRUE(hapticsOn(prefs()));
    EXPECT_TRUE(captionLook(prefs()).shown);
    EXPECT_FALSE(look().invertY);
    for (const NewKey& k : kNewKeys)
        EXPECT_FALSE(prefs().hasKey(std::string(k.key) + "0")) << k.key << " is stored before it is chosen";

    // some of the other options chosen, then every new one
    openOptions();
    play("tap BloomButton\nwait 1\ntap Quality3Button\nwait 1\ntap OptionsNextPageButton\nwait 1");
    touchSlider("RenderDistanceSlider", 0.25f);
    play("tap OptionsSoundPageButton\nwait 1");
    const auto before = storedEntries();
    ASSERT_GT(before.size(), 6u);
    touchSlider("BrightnessSlider", 0.75f);  // 0.5 .. 1.5
    EXPECT_FLOAT_EQ(h->system().brightness(), 1.25f);
    EXPECT_EQ(text("BrightnessValue"), "125%");
    touchSlider("MasterVolumeSlider", 0.5f);
    touchSlider("EffectsVolumeSlider", 0.25f);
    touchSlider("AmbienceVolumeSlider", 0.75f);
    EXPECT_FLOAT_EQ(volume(AudioGroup::Master), 0.5f);
    EXPECT_FLOAT_EQ(volume(AudioGroup::Effects), 0.25f);
    EXPECT_FLOAT_EQ(volume(AudioGroup::Ambience), 0.75f);
    EXPECT_EQ(text("EffectsVolumeValue"), "25%");
    play("tap VibrationButton\nwait 1");
    EXPECT_FALSE(hapticsOn(prefs()));
    EXPECT_FALSE(h->object("VibrationCheck")->activeSelf());
    toCaptionsPage();
    play("tap CaptionsButton\nwait 1\ntap LargeCaptionsButton\nwait 1\ntap CaptionPlateButton\nwait 1");
    const CaptionLook caption = captionLook(prefs());
    EXPECT_FALSE(caption.shown);
    EXPECT_TRUE(caption.large);
    EXPECT_TRUE(caption.plate);
    play("tap InvertLookButton\nwait 1");
    EXPECT_TRUE(look().invertY);
    EXPECT_TRUE(h->logged("PLAYER SETTINGS: INVERT LOOK ON"));

    for (const NewKey& k : kNewKeys) {
        const std::string key = std::string(k.key) + "0";
        ASSERT_TRUE(prefs().hasKey(key)) << key;
        if (k.isFloat)
            EXPECT_FLOAT_EQ(prefs().getFloat(key), k.value) << key;
        else
            EXPECT_EQ(prefs().getInt(key, -1), int(k.value)) << key;
    }
    h->world().storeModule()->flush();
    const auto after = storedEntries();
    for (auto& [key, value] : before) {
        auto it = after.find(key);
        ASSERT_NE(it, after.end()) << key << " is gone";
        EXPECT_EQ(it->second, value) << key;
    }
    EXPECT_EQ(after.size(), before.size() + std::size(kNewKeys));

    // The next start applies each one before the options are opened.
    start("Arena");
    EXPECT_FLOAT_EQ(h->system().brightness(), 1.25f);
    EXPECT_FLOAT_EQ(volume(AudioGroup::Master), 0.5f);
    EXPECT_FLOAT_EQ(volume(AudioGroup::Effects), 0.25f);
    EXPECT_FLOAT_EQ(volume(AudioGroup::Ambience), 0.75f);
    EXPECT_TRUE(look().invertY);
    EXPECT_FALSE(h->object("VibrationCheck")->activeSelf());
    EXPECT_FALSE(h->object("CaptionsCheck")->activeSelf());
    EXPECT_TRUE(h->object("LargeCaptionsCheck")->activeSelf());
    EXPECT_TRUE(h->object("CaptionPlateCheck")->activeSelf());
    EXPECT_TRUE(h->object("InvertLookCheck")->activeSelf());
    EXPECT_FLOAT_EQ(h->component<Slider>("MasterVolumeSlider")->value(), 0.5f);
    EXPECT_TRUE(h->errorLog().empty()) << h->errorLog().front();
}

// A stored level the sliders could not have given (a damaged store) is not applied: the first run's
// level is, and the store keeps what it holds until the player moves the slider.
TEST_F(NewSettings, AStoredLevelThatIsNoNumberOrOutOfRangeGivesTheFirstRunLevelAndIsKept) {
    const char* keys[] = {"PlayerSettings_Brightness0", "PlayerSettings_MasterVolume0",
                          "PlayerSettings_EffectsVolume0", "PlayerSettings_AmbienceVolume0"};
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        float values[4];
    } cases[] = {{"not a number", {nan, nan, nan, nan}},
                 {"out of range", {9, 2, -1, 1e30f}},
                 {"below range", {0.1f, -0.5f, -3, -1e30f}}};
    auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    start("Arena");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; ++i)
            prefs().setFloat(keys[i], c.values[i]);
        h->world().storeModule()->flush();
        start("Arena");
        play("wait 2");
        EXPECT_FLOAT_EQ(h->system().brightness(), 1);
        for (AudioGroup g : {AudioGroup::Master, AudioGroup::Effects, AudioGroup::Ambience})
            EXPECT_FLOAT_EQ(volume(g), 1);
        EXPECT_EQ(text("BrightnessValue"), "100%");
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(same(prefs().getFloat(keys[i]), c.values[i])) << keys[i];
    }
    // the main menu, which only applies the volumes, keeps the first run's too
    start("MainMenu");
    EXPECT_FLOAT_EQ(volume(AudioGroup::Effects), 1);
    EXPECT_FLOAT_EQ(h->system().brightness(), 1);
    // moved, the slider's level is stored as ever
    start("Arena");
    openOptions();
    toSoundPage();
    touchSlider("EffectsVolumeSlider", 0.5f);
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_EffectsVolume0"), 0.5f);
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_AmbienceVolume0"), -1e30f);  // untouched: as it was
}

TEST_F(NewSettings, InvertedLookTurnsADragUpwardsIntoALookDown) {
    start("Arena");
    auto pitchAfterADragUp = [this] {
        play("down 0 LookArea\nwait 1\ndrag 0 0 40 4\nwait 1\nup 0\nwait 2");
        float x = h->object("PlayerCamera")->transform().localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    };
    play("wait 5");
    const float sy = look().YSensitivity;
    EXPECT_NEAR(pitchAfterADragUp(), -40 * sy, 0.05f);  // looks up
    openOptions();
    toSoundPage();
    toCaptionsPage();
    play("tap InvertLookButton\nwait 1\ntap OptionsBackButton\nwait 1\ntap ResumeButton\nwait 2");
    EXPECT_NEAR(pitchAfterADragUp(), 0, 0.05f);  // back where it was: down by as much
}

TEST_F(NewSettings, VibrationIsOnUnlessThePlayerTurnedItOff) {
    start("Arena");
    struct Case {
        const char* what;
        bool stored;
        int value;
        bool on;
    } cases[] = {{"nothing stored", false, 0, true},
                 {"turned off", true, 0, false},
                 {"turned on", true, 1, true},
                 {"another number", true, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored) prefs().setInt("PlayerSettings_Haptics0", c.value);
        EXPECT_EQ(hapticsOn(prefs()), c.on);
    }
}

// Captions on the HUD of a level follow the options while they show.
TEST_F(NewSettings, ACaptionShowsLargerOnADarkPlateOrNotAtAll) {
    start("House");
    play("wait 90");
    GameObject& caption = *h->object("RadioKnocksCaption");
    auto& words = *caption.getComponent<Text>();
    auto& plate = *caption.getComponent<Image>();
    const int size = words.fontSize;
    caption.setActive(true);
    play("wait 1");
    EXPECT_TRUE(words.enabled());
    EXPECT_FALSE(plate.enabled());
    EXPECT_EQ(words.fontSize, size);

    openOptions();
    toSoundPage();
    toCaptionsPage();
    const std::string resume = "tap OptionsBackButton\nwait 1\ntap ResumeButton\nwait 2";
    const std::string backToCaptions =
        "tap PauseButton\nwait 1\ntap OptionsButton\nwait 1\ntap OptionsNextPageButton\nwait 1\n"
        "tap OptionsSoundPageButton\nwait 1\ntap OptionsCaptionsPageButton\nwait 1";
    play("tap LargeCaptionsButton\nwait 1\ntap CaptionPlateButton\nwait 1\n" + resume);
    ASSERT_TRUE(caption.activeInHierarchy());
    EXPECT_EQ(words.fontSize, int(std::lround(size * 1.3f)));  // the caption already up follows
    EXPECT_TRUE(plate.enabled());
    play(backToCaptions + "\ntap CaptionsButton\nwait 1\n" + resume);
    EXPECT_FALSE(words.enabled());
    EXPECT_FALSE(plate.enabled());
    play(backToCaptions + "\ntap CaptionsButton\nwait 1\n" + resume);
    EXPECT_TRUE(words.enabled());
    EXPECT_TRUE(plate.enabled());
}

// Beside the six levels, the name of the level in force and what it turns on, in the language in force.
TEST_F(NewSettings, TheQualityLevelsAreNamedWithWhatEachTurnsOn) {
    start("Arena");
    openOptions();
    EXPECT_EQ(text("QualityInfo"), "Low: rough shadows, three lights, simple water");
    play("tap Quality3Button\nwait 2");
    EXPECT_EQ(text("QualityInfo"), "Good: sharper picture, five lights");
    play("tap Quality6Button\nwait 2");
    EXPECT_EQ(text("QualityInfo"), "Ultra: everything at its finest, the finest shadows");
    device = SystemLanguage::Portuguese;
    start("Arena");
    openOptions();
    EXPECT_EQ(text("QualityInfo"), "Ultra: tudo no máximo, as melhores sombras");
}

// The brightness screen of the first start stands over the title screen until it is confirmed, and
// never shows again; the brightness chosen on it holds from the next start on.
TEST_F(NewSettings, TheFirstStartAsksForTheBrightnessOnce) {
    brightnessChosen = false;
    start("MainMenu");
    play("wait 2");
    ASSERT_TRUE(h->active("CalibrationCanvas"));
    const float dim = h->component<Image>("CalibrationMark")->color.r;
    play("tap LoginButton\nwait 2");
    EXPECT_FALSE(h->active("MenuCanvas")) << "the title screen took a tap through the brightness screen";
    touchSlider("CalibrationSlider", 0.25f);  // 0.5 .. 1.5
    EXPECT_FLOAT_EQ(h->system().brightness(), 0.75f);
    EXPECT_EQ(text("CalibrationValue"), "75%");
    // the dim mark shows its shade as the view would at this brightness: darker than at 1
    play("wait 1");
    EXPECT_NEAR(h->component<Image>("CalibrationMark")->color.r, std::pow(dim, 1 / 0.75f), 1e-4f);
    play("tap CalibrationDoneButton\nwait 1");
    EXPECT_FALSE(h->active("CalibrationCanvas"));
    EXPECT_EQ(prefs().getInt("PlayerSettings_BrightnessCalibrated0"), 1);
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_Brightness0"), 0.75f);
    play("tap LoginButton\nwait 2");
    EXPECT_TRUE(h->active("MenuCanvas"));

    start("MainMenu");
    play("wait 2");
    EXPECT_FALSE(h->active("CalibrationCanvas"));
    EXPECT_FLOAT_EQ(h->system().brightness(), 0.75f);
    // and the levels apply it too, where the options offer it again
    start("Arena");
    EXPECT_FLOAT_EQ(h->system().brightness(), 0.75f);
    EXPECT_FLOAT_EQ(h->component<Slider>("BrightnessSlider")->value(), 0.75f);
}

TEST_F(NewSettings, BackOnTheBrightnessScreenKeepsTheBrightnessAsItIs) {
    brightnessChosen = false;
    start("MainMenu");
    play("wait 2\nkey down escape\nwait 1\nkey up escape\nwait 1");
    EXPECT_FALSE(h->active("CalibrationCanvas"));
    EXPECT_EQ(prefs().getInt("PlayerSettings_BrightnessCalibrated0"), 1);
    EXPECT_FALSE(prefs().hasKey("PlayerSettings_Brightness0"));
    EXPECT_FLOAT_EQ(h->system().brightness(), 1);
}

}  // namespace
}  // namespace gloam::test
