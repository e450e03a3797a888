// Render distance, field of view and zoom through their sliders and button, and the number texts.
#include "game/settings/NumberText.h"
#include "game/settings/PlayerSettings_FOV.h"
#include "support/scene_fixture.h"

using namespace gloam;

namespace {

// Sliders 400 pixels wide: render distance 20..500 at y 600, field of view 60..100 at y 400.
const char* kViewScene = R"({"objects": [
  {"id": "settings", "name": "Settings", "components": [{"type": "Save", "sceneID": 0}]},
  {"id": "cam", "name": "PlayerCam", "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 1000}]},
  {"id": "zoomcam", "name": "ZoomCam", "components": [{"type": "Camera", "fieldOfView": 70}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "render", "name": "RenderSlider", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [640, 600], "sizeDelta": [400, 40]},
     "components": [{"type": "Image"}, {"type": "Slider", "minValue": 20, "maxValue": 500, "value": 100}]},
    {"id": "rendertext", "name": "RenderText", "components": [{"type": "Text", "text": "-"}]},
    {"id": "fovslider", "name": "FovSlider", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [640, 400], "sizeDelta": [400, 40]},
     "components": [{"type": "Image"}, {"type": "Slider", "minValue": 60, "maxValue": 100, "value": 75,
        "onValueChanged": [{"target": "fov", "call": "PlayerSettings_FOV.change"}]}]},
    {"id": "fovtext", "name": "FovText", "components": [{"type": "Text", "text": "-"}]},
    {"id": "zoom", "name": "ZoomButton", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [1100, 150], "sizeDelta": [120, 120]},
     "components": [{"type": "Image"}, {"type": "Zoom", "Speed": 6, "fov": "fov", "PlayerCamera": "zoomcam"}]}
  ]},
  {"id": "renderset", "name": "RenderSetting", "components": [{"type": "PlayerSettings_Render",
      "playerCam": "cam", "slide": "render", "textValue": "rendertext", "SV": "settings"}]},
  {"id": "fov", "name": "FovSetting", "components": [{"type": "PlayerSettings_FOV",
      "playerCam": "cam", "slide": "fovslider", "textValue": "fovtext", "SV": "settings"}]}
]})";

// The x of a slider 400 wide centred at 640 that gives `share` of its range.
std::string sliderX(float share) {
    return std::to_string(int(440 + 400 * share));
}

class ViewSettings : public test::SceneFixture {
  protected:
    Camera& cam() { return *h->component<Camera>("PlayerCam"); }
    Camera& zoomCam() { return *h->component<Camera>("ZoomCam"); }
    Slider& render() { return *h->component<Slider>("RenderSlider"); }
    Slider& fovSlider() { return *h->component<Slider>("FovSlider"); }
    std::string text(const char* name) { return h->component<Text>(name)->text; }
    PlayerSettings_FOV& fov() { return *h->component<PlayerSettings_FOV>("FovSetting"); }
};

TEST_F(ViewSettings, RenderDistanceIs150OnTheFirstRunThenFollowsItsSliderInWholeUnits) {
    load(kViewScene);
    EXPECT_FLOAT_EQ(cam().farClipPlane, 150);
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_Render0"), 150);  // stored at once
    h->frames(1);
    EXPECT_EQ(text("RenderText"), "150");

    struct Case {
        float slider, expected;
        const char* text;
    };
    for (Case c :
         {Case{87.5f, 88, "88"}, Case{86.5f, 86, "86"}, Case{120.25f, 120, "120"}, Case{600, 500, "500"}}) {
        SCOPED_TRACE(c.slider);
        render().setValue(c.slider);
        h->frames(1);
        EXPECT_FLOAT_EQ(render().value(), c.expected);
        EXPECT_FLOAT_EQ(cam().farClipPlane, c.expected);
        EXPECT_EQ(text("RenderText"), c.text);
        EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_Render0"), c.expected);
    }
    // A distance chosen before a restart comes back, not 150.
    render().setValue(86);
    h->frames(1);
    restart(kViewScene);
    EXPECT_FLOAT_EQ(cam().farClipPlane, 86);
    EXPECT_FLOAT_EQ(render().value(), 86);
}

TEST_F(ViewSettings, FieldOfViewSnapsToWholeDegreesAndIsLeftAloneWhileTheZoomIsHeld) {
    load(kViewScene);
    // Nothing stored reads 0; the slider brings it to its minimum and its change event applies that.
    EXPECT_FLOAT_EQ(fovSlider().value(), 60);
    EXPECT_FLOAT_EQ(cam().fieldOfView, 60);
    EXPECT_EQ(text("FovText"), "60");
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_FOV0"), 60);

    // A finger on the slider at 31% of its range: 72.4, snapped to 72.
    ASSERT_EQ(play("down 1 " + sliderX(0.31f) + " 400\nwait 1\nup 1\nwait 1"), "");
    EXPECT_FLOAT_EQ(fovSlider().value(), 72);
    EXPECT_FLOAT_EQ(cam().fieldOfView, 72);
    EXPECT_EQ(text("FovText"), "72");
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_FOV0"), 72);

    // Zoom held: the zoom camera closes in on 25; the slider moves, nothing else does.
    ASSERT_EQ(play("down 0 ZoomButton\nwait 10\ndown 1 " + sliderX(0.9f) + " 400\nwait 1\nup 1\nwait 1"), "");
    EXPECT_TRUE(fov().Zooming);
    EXPECT_NEAR(fovSlider().value(), 96, 0.01f);
    EXPECT_FLOAT_EQ(cam().fieldOfView, 72);
    EXPECT_EQ(text("FovText"), "72");
    EXPECT_FLOAT_EQ(prefs().getFloat("PlayerSettings_FOV0"), 72);
    float zoomed = zoomCam().fieldOfView;
    EXPECT_LT(zoomed, 45);
    EXPECT_GT(zoomed, 25);

    // Released: Zooming clears in that same frame and the zoom camera eases toward the setting's camera.
    ASSERT_EQ(play("up 0\nwait 1"), "");
    EXPECT_FALSE(fov().Zooming);
    float first = zoomCam().fieldOfView;
    EXPECT_GT(first, zoomed);
    h->frames(120);
    EXPECT_NEAR(zoomCam().fieldOfView, 72, 0.01f);
    EXPECT_FLOAT_EQ(cam().fieldOfView, 72);

    // The stored field of view comes back after a restart.
    restart(kViewScene);
    EXPECT_FLOAT_EQ(cam().fieldOfView, 72);
    EXPECT_FLOAT_EQ(fovSlider().value(), 72);
}

TEST(NumberText, WholeNumbersShowWithoutDecimals) {
    struct Case {
        float v;
        const char* text;
    };
    for (Case c : {Case{150, "150"}, Case{0, "0"}, Case{-3, "-3"}, Case{87.5f, "87.5"}, Case{1.37f, "1.37"},
                   Case{0.1f, "0.1"}, Case{0.0001f, "0.0001"}, Case{0.00001f, "1E-05"},
                   Case{123456.7f, "123456.7"}, Case{1e15f, "1E+15"}, Case{100000000, "1E+08"},
                   Case{0.78000003f, "0.78"}, Case{12345678, "1.234568E+07"}, Case{-0.25f, "-0.25"}}) {
        EXPECT_EQ(numberText(c.v), c.text) << c.v;
    }
    EXPECT_EQ(numberText(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(numberText(std::nanf("")), "NaN");
}

}  // namespace
