// A level's options panel, reached through the pause menu as a player reaches it: every toggle
// wired to its effect on the player's camera, quality, language, the sliders, the zoom button on
// the HUD, and the advanced panel's progress reset.
#include <cmath>
#include <functional>
#include <limits>

#include "game/player/FirstPersonController.h"
#include "game/settings/Otimizacao.h"
#include "scenarios/menus_fixture.h"

namespace gloam::test {
namespace {

class Options : public MenuScenes {
  public:
    void SetUp() override { start("Arena"); }
    void openOptions() { play("wait 5\ntap PauseButton\nwait 1\ntap OptionsButton\nwait 1"); }
    // The options' second page: the joystick's style and the sliders of the view.
    void openControls() {
        openOptions();
        play("tap OptionsNextPageButton\nwait 1");
    }
    // A finger on a slider at `share` of its width.
    void touchSlider(const std::string& name, float share) {
        Rect r = h->object(name)->transform().screenRect();
        std::string x = std::to_string(r.x + r.width * share), y = std::to_string(r.y + r.height / 2);
        play("down 3 " + x + " " + y + "\nwait 1\nup 3\nwait 1");
    }
    template <class E>
    bool effect() {
        return h->object("PlayerCamera")->getComponent<E>()->enabled();
    }
    Camera& playerCam() { return *h->component<Camera>("PlayerCamera"); }
};

TEST_F(Options, EveryToggleDrivesThePlayersCameraAndIsAppliedAtTheNextLevelStart) {
    struct Toggle {
        const char* name;
        const char* key;
        std::function<bool(Options&)> on;
    };
    const Toggle toggles[] = {
        {"AntiAliasing", "PlayerSettings_AntiAliasing", [](Options& o) { return o.effect<Antialiasing>(); }},
        {"Bloom", "PlayerSettings_Bloom",
         [](Options& o) { return o.effect<Bloom>() && o.effect<BloomAndFlares>(); }},
        {"ColorCorrection", "PlayerSettings_Color",
         [](Options& o) {
             return o.effect<ColorCorrectionCurves>() && o.effect<ColorCorrectionLookup>() &&
                    o.effect<ColorCorrectionRamp>() && o.h->active("ColorGradeLight");
         }},
        {"FPSCounter", "PlayerSettings_FPSCounter",
         [](Options& o) { return o.h->object("FPSCounterText")->activeSelf(); }},
        {"GlobalFog", "PlayerSettings_GlobalFog", [](Options& o) { return o.effect<GlobalFog>(); }},
        {"MotionBlur", "PlayerSettings_Blur", [](Options& o) { return o.effect<CameraMotionBlur>(); }},
        {"SunShafts", "PlayerSettings_SunShafts", [](Options& o) { return o.effect<SunShafts>(); }},
        {"VSync", "PlayerSettings_VSync", [](Options& o) { return o.h->system().targetFrameRate() == 60; }},
        {"Water", "PlayerSettings_Water", [](Options& o) { return o.h->object("WaterCheck")->activeSelf(); }},
    };
    for (const Toggle& t : toggles)
        EXPECT_FALSE(t.on(*this)) << t.name << " at the first start";
    openOptions();
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.name);
        play(std::string("tap ") + t.name + "Button\nwait 1");
        EXPECT_TRUE(t.on(*this));
        EXPECT_TRUE(h->object(std::string(t.name) + "Check")->activeSelf());
        EXPECT_EQ(prefs().getInt(std::string(t.key) + "0"), 1);  // the shared settings, sceneID 0
    }
    // The next start applies every option before the options panel is ever opened.
    start("Arena");
    for (const Toggle& t : toggles)
        EXPECT_TRUE(t.on(*this)) << t.name << " after a restart";
    EXPECT_TRUE(h->errorLog().empty()) << h->errorLog().front();
}

TEST_F(Options, QualityLevelsSetTheEngineTheCullerAndTheIcon) {
    EXPECT_TRUE(h->logged("UNABLE TO ACESS THE PLAYER LEVEL QUALITY, SETTING 1"));
    EXPECT_EQ(h->system().qualityLevel(), 1);
    auto& culler = *h->component<Otimizacao>("DistanceCuller");
    EXPECT_FLOAT_EQ(culler.DistanciaMaxima, 40);
    openOptions();
    EXPECT_TRUE(h->active("Quality1Icon"));
    play("tap Quality5Button\nwait 1");
    EXPECT_EQ(h->system().qualityLevel(), 5);
    EXPECT_FLOAT_EQ(culler.DistanciaMaxima, 50);
    EXPECT_EQ(prefs().getInt("PlayerSettings_Qualidade0"), 5);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(h->active("Quality" + std::to_string(n) + "Icon"), n == 5) << n;
}

TEST_F(Options, PickingALanguageInTheDropdownTranslatesThePauseMenuAtOnce) {
    openOptions();
    EXPECT_EQ(text("OptionsTitle"), "OPTIONS");
    play("tap LanguageDropdown\nwait 1");
    Rect entry = h->component<Dropdown>("LanguageDropdown")->optionRect(3);
    play("down 0 " + std::to_string(entry.x + entry.width / 2) + " " +
         std::to_string(entry.y + entry.height / 2) + "\nup 0\nwait 1");
    EXPECT_EQ(prefs().getInt("PlayerSettings_Language0"), 4);
    EXPECT_EQ(text("OptionsTitle"), "НАСТРОЙКИ");
    EXPECT_EQ(text("BloomLabel"), "СВЕЧЕНИЕ");
    // A text hidden meanwhile follows when it shows again.
    play("tap OptionsBackButton\nwait 1");
    EXPECT_EQ(text("PauseTitle"), "ПАУЗА");
}

TEST_F(Options, TheSlidersShapeTheViewAndTheZoomButtonOnTheHudClosesIn) {
    EXPECT_FLOAT_EQ(playerCam().farClipPlane, 150);  // the first start's render distance, stored at once
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_Render0"), 150);
    auto& fpc = *h->component<FirstPersonController>("_FPSPlayer");
    // nothing stored: midway along the sliders (the field of view is stored at once)
    EXPECT_FLOAT_EQ(fpc.m_MouseLook.XSensitivity, 0.9f);
    EXPECT_FLOAT_EQ(fpc.m_MouseLook.YSensitivity, 0.9f);
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_FOV0"), 80);
    EXPECT_EQ(text("FieldOfViewValue"), "80");
    openControls();

    touchSlider("RenderDistanceSlider", 0.25f);  // 30 + 270 x 0.25 = 97.5, to the even 98
    EXPECT_FLOAT_EQ(playerCam().farClipPlane, 98);
    EXPECT_EQ(text("RenderDistanceValue"), "98");
    touchSlider("SensitivityXSlider", 0.4f);  // 0.3 + 1.2 x 0.4 = 0.78, kept as it is
    EXPECT_NEAR(fpc.m_MouseLook.XSensitivity, 0.78f, 1e-4f);
    EXPECT_NEAR(prefs().getFloat("PlayerSettings_SensiX0"), 0.78f, 1e-4f);
    EXPECT_EQ(text("SensitivityXValue"), "0.78");
    touchSlider("FieldOfViewSlider", 0.5f);  // 80 degrees
    EXPECT_EQ(text("FieldOfViewValue"), "80");
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_FOV0"), 80);

    // Back in the game the player's camera eases to the chosen field of view.
    play("tap OptionsBackButton\nwait 1\ntap ResumeButton\nwait 90");
    EXPECT_NEAR(playerCam().fieldOfView, 80, 0.1f);
    // Held, the zoom closes in on 25 degrees; released, it widens back.
    play("down 0 ZoomButton\nwait 60");
    EXPECT_LT(playerCam().fieldOfView, 25.2f);
    play("up 0\nwait 90");
    EXPECT_NEAR(playerCam().fieldOfView, 80, 0.1f);

    // The choices come back at the next start.
    start("Arena");
    play("wait 90");
    EXPECT_FLOAT_EQ(playerCam().farClipPlane, 98);
    EXPECT_NEAR(h->component<FirstPersonController>("_FPSPlayer")->m_MouseLook.XSensitivity, 0.78f, 1e-4f);
    EXPECT_NEAR(playerCam().fieldOfView, 80, 0.1f);
}

TEST_F(Options, AStoredViewSettingThatIsNoNumberOrOutOfRangeGivesTheFirstRunValueAndIsKept) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const char* keys[] = {"PlayerSettings_Render0", "PlayerSettings_FOV0", "PlayerSettings_SensiX0",
                          "PlayerSettings_SensiY0"};
    struct Case {
        const char* name;
        float values[4];  // render distance, field of view, the two sensitivities
    } cases[] = {
        {"not a number", {nan, nan, nan, nan}},
        {"infinite", {inf, -inf, inf, -inf}},
        {"out of range", {1e30f, 500, 40, -1}},
        {"below range", {2, 10, 0.01f, 0}},
    };
    auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    auto fpc = [this]() -> FirstPersonController& {
        return *h->component<FirstPersonController>("_FPSPlayer");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i)
            prefs().setFloat(keys[i], c.values[i]);
        h->world().storeModule()->flush();
        start("Arena");
        play("wait 150");  // the player's camera eases to the setting's field of view
        EXPECT_FLOAT_EQ(playerCam().farClipPlane, 150);
        EXPECT_FLOAT_EQ(h->component<Slider>("RenderDistanceSlider")->value(), 150);
        // the first run's values: midway along the sliders
        EXPECT_NEAR(playerCam().fieldOfView, 80, 0.01f);
        EXPECT_FLOAT_EQ(h->component<Slider>("FieldOfViewSlider")->value(), 80);
        EXPECT_FLOAT_EQ(fpc().m_MouseLook.XSensitivity, 0.9f);
        EXPECT_FLOAT_EQ(fpc().m_MouseLook.YSensitivity, 0.9f);
        EXPECT_EQ(text("RenderDistanceValue"), "150");
        EXPECT_EQ(text("SensitivityYValue"), "0.9");
        // what the store holds stays until the player chooses
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(same(prefs().getFloat(keys[i]), c.values[i])) << keys[i];
    }
    // chosen on the sliders, the values are stored as ever
    openControls();
    touchSlider("RenderDistanceSlider", 0.25f);  // 98
    touchSlider("FieldOfViewSlider", 0.75f);     // 90
    touchSlider("SensitivityXSlider", 0.4f);     // 0.78
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_Render0"), 98);
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_FOV0"), 90);
    EXPECT_NEAR(prefs().getFloat("PlayerSettings_SensiX0"), 0.78f, 1e-4f);
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_SensiY0"), 0);  // untouched: still as it was
}

TEST_F(Options, TheZoomHeldWhilePausingIsReleasedByThePause) {
    // ZOOM held, the pause tapped with another finger, ZOOM lifted while paused
    play("wait 5\ndown 0 ZoomButton\nwait 30\ntap PauseButton\nwait 2\nup 0\nwait 1");
    ASSERT_LT(playerCam().fieldOfView, 40);
    play("tap OptionsButton\nwait 1\ntap OptionsNextPageButton\nwait 1");
    touchSlider("FieldOfViewSlider", 0.5f);  // 80 degrees
    EXPECT_EQ(text("FieldOfViewValue"), "80");
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_FOV0"), 80);
    // resumed, the view widens to the chosen field of view without another touch of ZOOM
    play("tap OptionsBackButton\nwait 1\ntap ResumeButton\nwait 90");
    EXPECT_NEAR(playerCam().fieldOfView, 80, 0.1f);

    // held through the pause and after it, the zoom does nothing until it is pressed again
    play("down 0 ZoomButton\nwait 30\ntap PauseButton\nwait 2\ntap ResumeButton\nwait 90");
    EXPECT_NEAR(playerCam().fieldOfView, 80, 0.1f);
    play("up 0\nwait 1\ndown 0 ZoomButton\nwait 60");
    EXPECT_LT(playerCam().fieldOfView, 25.2f);
}

TEST_F(Options, TheProgressResetErasesEveryKeyAndGoesBackToTheFirstScene) {
    openOptions();
    play(
        "tap BloomButton\nwait 1\ntap Quality3Button\nwait 1\ntap OptionsBackButton\nwait 1\ntap "
        "ResumeButton\n"
        "wait 2\nstick 0 1 40\nwait 2");
    const char* keys[] = {"PlayerSettings_Bloom0",  "PlayerSettings_Qualidade0", "PlayerSettings_Render0",
                          "PlayerSettings_SensiX0", "PlayerSettings_SensiY0",    "PlayerSettings_FOV0",
                          "PlayerSettings_XYZ90x",  "PlayerSettings_XYZ90z"};
    for (const char* k : keys)
        ASSERT_TRUE(prefs().hasKey(k)) << k;

    // The reset asks first; cancelling keeps everything.
    play(
        "tap PauseButton\nwait 1\ntap OptionsButton\nwait 1\ntap AdvancedButton\nwait 1\ntap "
        "ResetButton\nwait 1");
    EXPECT_TRUE(h->active("ResetConfirm"));
    play("tap CancelResetButton\nwait 1\ntap ResetButton\nwait 1");
    for (const char* k : keys)
        EXPECT_TRUE(prefs().hasKey(k)) << k;
    EXPECT_FLOAT_EQ(h->world().clock().timeScale(), 0);
    play("tap EraseButton\nwait 1");
    EXPECT_EQ(sceneName(), "MainMenu");
    EXPECT_EQ(h->world().scenes().activeSceneBuildIndex(), 0);
    EXPECT_FLOAT_EQ(h->world().clock().timeScale(), 1);
    for (const char* k : keys)
        EXPECT_FALSE(prefs().hasKey(k)) << k;
    EXPECT_FALSE(h->system().quitRequested());

    // A level started afresh: its options at their first-run values.
    start("Arena");
    EXPECT_FALSE(h->object("PlayerCamera")->getComponent<Bloom>()->enabled());
    EXPECT_TRUE(h->logged("UNABLE TO ACESS THE PLAYER LEVEL QUALITY, SETTING 1"));
}

TEST_F(Options, ThePausePageGoesBackToTheMenuWithTimeRunningAndTheAdvancedPanelErasesAndQuits) {
    play("wait 5\ntap PauseButton\nwait 1");
    EXPECT_FALSE(h->object("AdvancedContents")->transform().find("MainMenuButton"))
        << "the way to the menu stands on the pause page, not beside the reset";
    play("tap MainMenuButton\nwait 1");
    EXPECT_EQ(sceneName(), "LoadingMainMenu");
    EXPECT_FLOAT_EQ(h->world().clock().timeScale(), 1);  // left from the pause, yet the wait runs
    EXPECT_TRUE(runUntilScene("MainMenu", 200));

    start("Arena");
    openOptions();
    play("tap AdvancedButton\nwait 1\ntap ResetButton\nwait 1\ntap EraseAndQuitButton\nwait 1");
    EXPECT_TRUE(h->system().quitRequested());
    EXPECT_FALSE(prefs().hasKey("PlayerSettings_Render0"));
}

}  // namespace
}  // namespace gloam::test
