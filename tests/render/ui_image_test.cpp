// Images and what decides whether and where they draw: filled modes, hidden elements, the order of
// canvases and siblings, and the widgets' own looks (pressed buttons, sliders, open dropdowns, the
// joystick in its two modes).
#include <cmath>

#include "ui_fixture.h"

namespace gloam::rtest {
namespace {

float area(const std::vector<Vector2>& tri) {
    float a = 0;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        Vector2 p = tri[i], q = tri[i + 1], r = tri[i + 2];
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

using M = gloam::Image::FillMethod;

TEST(UiFill, FilledAreaFollowsTheAmount) {
    struct Case {
        M method;
        int origin;
        bool clockwise;
        float amount, area;
    } cases[] = {
        {M::Horizontal, 0, true, 0.3f, 0.3f},    {M::Horizontal, 1, true, 0.7f, 0.7f},
        {M::Vertical, 0, true, 0.5f, 0.5f},      {M::Vertical, 1, false, 0.25f, 0.25f},
        {M::Radial360, 0, true, 0.125f, 0.125f}, {M::Radial360, 1, false, 0.375f, 0.375f},
        {M::Radial360, 2, true, 0.5f, 0.5f},     {M::Radial360, 3, false, 0.875f, 0.875f},
        {M::Radial360, 0, true, 1.0f, 1.0f},     {M::Radial180, 0, true, 0.5f, 0.5f},
        {M::Radial180, 3, false, 1.0f, 1.0f},    {M::Radial90, 0, true, 0.5f, 0.5f},
        {M::Radial90, 2, false, 1.0f, 1.0f},     {M::Radial360, 0, true, 0.0f, 0.0f},
        {M::Horizontal, 0, true, 1.5f, 1.0f},  // amounts are clamped
    };
    for (auto& c : cases) {
        auto tri = fillTriangles(c.method, c.origin, c.amount, c.clockwise);
        EXPECT_NEAR(area(tri), c.area, 1e-4f)
            << int(c.method) << " origin " << c.origin << " amount " << c.amount;
        for (auto p : tri) {
            EXPECT_GE(p.x, -1e-5f);
            EXPECT_LE(p.x, 1 + 1e-5f);
            EXPECT_GE(p.y, -1e-5f);
            EXPECT_LE(p.y, 1 + 1e-5f);
        }
    }
    // the radial fill starts at its origin and turns the right way: from the bottom, clockwise, a
    // quarter covers the bottom-left quarter of the square
    auto q = fillTriangles(M::Radial360, 0, 0.25f, true);
    for (size_t i = 0; i < q.size(); i += 3) {
        Vector2 c{(q[i].x + q[i + 1].x + q[i + 2].x) / 3, (q[i].y + q[i + 1].y + q[i + 2].y) / 3};
        EXPECT_LT(c.x, 0.5f);
        EXPECT_LT(c.y, 0.5f);
    }
}

class UiImageRender : public ::testing::Test {
  protected:
    void SetUp() override {
        GLOAM_REQUIRE_GL();
        ASSERT_TRUE(s.initRenderer());
    }
    UiScene s;
};

std::string image(const std::string& color = "[1, 1, 1, 1]", const std::string& more = "") {
    return R"({"type": "Image", "color": )" + color + (more.empty() ? "" : ", " + more) + "}";
}

TEST_F(UiImageRender, FilledImageAtHalfCoversHalfItsRect) {
    struct Case {
        int method, origin;
        Rect expectLit;  // a part of the rect that must be lit (relative to the rect, 0..1)
    } cases[] = {
        {0, 0, {0.05f, 0, 0.4f, 1}},         // horizontal from the left
        {0, 1, {0.55f, 0, 0.4f, 1}},         // from the right
        {1, 0, {0, 0.05f, 1, 0.4f}},         // vertical from the bottom
        {4, 0, {0.05f, 0.05f, 0.4f, 0.9f}},  // radial from the bottom, clockwise: the left half
        {3, 0, {0.05f, 0.1f, 0.4f, 0.8f}},   // half a half-turn from the bottom: the left side
    };
    for (auto& c : cases) {
        UiScene t;
        ASSERT_TRUE(t.initRenderer());
        ASSERT_TRUE(t.load(scene(
            canvas(element("img", 60, 40, 200, 100,
                           image("[1, 1, 1, 1]", R"("imageType": 3, "fillAmount": 0.5, "fillMethod": )" +
                                                     std::to_string(c.method) + R"(, "fillOrigin": )" +
                                                     std::to_string(c.origin)))))));
        Image img = t.draw();
        Rect r{60, 40, 200, 100};
        EXPECT_NEAR(litShare(img, r, 0.5f), 0.5f, 0.02f) << "method " << c.method << " origin " << c.origin;
        Rect part{r.x + c.expectLit.x * r.width, r.y + c.expectLit.y * r.height, c.expectLit.width * r.width,
                  c.expectLit.height * r.height};
        EXPECT_GT(litShare(img, part, 0.5f), 0.97f) << "method " << c.method << " origin " << c.origin;
        EXPECT_EQ(litShare(img, {0, 0, 320, 40}), 0.0f);  // nothing outside the rect
    }
}

TEST_F(UiImageRender, HiddenElementsAreNotDrawn) {
    ASSERT_TRUE(s.load(scene(
        canvas(element("shown", 10, 10, 60, 60, image()) + "," +
               element("inactive", 90, 10, 60, 60, image(), R"("active": false)") + "," +
               element("disabled", 170, 10, 60, 60, image("[1, 1, 1, 1]", R"("enabled": false)")) + "," +
               element("parent", 250, 10, 60, 60, image("[1, 1, 1, 0]"),
                       R"("active": false, "children": [)" + element("child", 0, 0, 60, 60, image()) + "]") +
               "," + element("clear", 10, 100, 60, 60, image("[1, 1, 1, 0]"))))));
    Image img = s.draw();
    EXPECT_GT(litShare(img, {10, 10, 60, 60}), 0.99f);
    EXPECT_EQ(litShare(img, {90, 10, 60, 60}), 0.0f);
    EXPECT_EQ(litShare(img, {170, 10, 60, 60}), 0.0f);
    EXPECT_EQ(litShare(img, {250, 10, 60, 60}), 0.0f);
    EXPECT_EQ(litShare(img, {10, 100, 60, 60}), 0.0f);

    // shown again, it draws; a whole canvas switched off draws nothing
    s.id("inactive")->setActive(true);
    s.id("parent")->setActive(true);
    img = s.draw();
    EXPECT_GT(litShare(img, {90, 10, 60, 60}), 0.99f);
    EXPECT_GT(litShare(img, {250, 10, 60, 60}), 0.99f);
    s.id("canvas")->setActive(false);
    img = s.draw();
    EXPECT_EQ(litShare(img, {0, 0, 320, 180}), 0.0f);
    EXPECT_EQ(s.ui.stats().drawCalls, 0);
}

TEST_F(UiImageRender, CanvasesBySortingOrderAndLaterSiblingsOnTop) {
    // the first canvas in the file has the higher sorting order, so it draws last
    ASSERT_TRUE(s.load(scene(canvas(element("red", 0, 0, 200, 180, image("[1, 0, 0, 1]")), 5, "top") + "," +
                             canvas(element("green", 100, 0, 220, 180, image("[0, 1, 0, 1]")) + "," +
                                        element("blue", 250, 0, 70, 180, image("[0, 0, 1, 1]")),
                                    0, "bottom"))));
    Image img = s.draw();
    EXPECT_GT(pixel(img, 150, 90).r, 0.9f);  // red over green
    EXPECT_LT(pixel(img, 150, 90).g, 0.1f);
    EXPECT_GT(pixel(img, 220, 90).g, 0.9f);  // green alone
    EXPECT_GT(pixel(img, 280, 90).b, 0.9f);  // the later sibling over the earlier
    s.get<Canvas>("top")->sortingOrder = -1;
    img = s.draw();
    EXPECT_GT(pixel(img, 150, 90).g, 0.9f);
}

TEST_F(UiImageRender, ButtonsLookPressedWhileHeld) {
    ASSERT_TRUE(s.load(scene(
        canvas(element("button", 100, 60, 120, 60, image() + R"(, {"type": "Button"})") + "," +
               element("off", 10, 10, 60, 40, image() + R"(, {"type": "Button", "interactable": false})")))));
    Image up = s.draw();
    s.h.input().fingerDown(0, {160, 90});
    s.frame();
    Image held = s.draw();
    EXPECT_TRUE(s.get<Button>("button")->pressed());
    EXPECT_LT(pixel(held, 160, 90).r, pixel(up, 160, 90).r - 0.2f);
    s.h.input().fingerUp(0);
    s.frame();
    EXPECT_NEAR(pixel(s.draw(), 160, 90).r, pixel(up, 160, 90).r, 0.01f);
    // a button that takes no presses is dimmed
    EXPECT_LT(pixel(up, 40, 30).r, 0.7f);
}

TEST_F(UiImageRender, SliderFillAndHandleFollowTheValue) {
    ASSERT_TRUE(s.load(scene(canvas(element(
        "slider", 40, 80, 240, 20, R"({"type": "Slider", "fill": "fill", "handle": "knob", "value": 0.25})",
        R"("children": [)" + element("fill", 0, 0, 240, 20, image("[1, 1, 1, 1]")) + "," +
            element("knob", 0, 0, 10, 20, image("[1, 0, 0, 1]")) + "]")))));
    Image img = s.draw();
    EXPECT_NEAR(litShare(img, {40, 80, 240, 20}, 0.2f), 0.25f + 5.0f / 240, 0.03f);
    EXPECT_GT(pixel(img, 100, 90).r, 0.9f);  // the knob at a quarter of the track
    EXPECT_LT(pixel(img, 100, 90).g, 0.1f);
    s.get<Slider>("slider")->setValue(1);
    img = s.draw();
    EXPECT_GT(litShare(img, {40, 80, 235, 20}, 0.2f), 0.97f);

    // a slider with no art draws its own track and knob
    UiScene bare;
    ASSERT_TRUE(bare.initRenderer());
    ASSERT_TRUE(
        bare.load(scene(canvas(element("s", 40, 80, 240, 20, R"({"type": "Slider", "value": 0.5})")))));
    Image b = bare.draw();
    EXPECT_GT(litShare(b, {40, 80, 240, 20}, 0.1f), 0.05f);
}

TEST_F(UiImageRender, AnOpenDropdownListsItsOptionsOverEverything) {
    ASSERT_TRUE(s.load(
        scene(canvas(element("dd", 60, 130, 200, 30,
                             R"({"type": "Dropdown", "options": ["English", "Português", "日本語"]})") +
                     "," + element("after", 60, 0, 200, 130, image("[0, 0, 1, 1]"))))));
    Image closed = s.draw();
    int closedGlyphs = s.ui.stats().glyphs;
    EXPECT_EQ(closedGlyphs, 7);  // the caption
    EXPECT_GT(pixel(closed, 160, 85).b, 0.9f);
    // a tap opens the list, drawn over the later sibling
    s.h.input().fingerDown(0, {160, 145});
    s.frame();
    s.h.input().fingerUp(0);
    s.frame();
    ASSERT_TRUE(s.get<Dropdown>("dd")->isExpanded());
    Image open = s.draw();
    savePng(open, "ui_dropdown.png");
    EXPECT_EQ(s.ui.stats().glyphs, closedGlyphs + 7 + 9 + 3);
    EXPECT_EQ(s.ui.stats().missingGlyphs, 0);
    EXPECT_LT(pixel(open, 250, 85).b, 0.3f);  // the list's panel covers the blue image
    // picking the third option closes the list and shows it
    s.h.input().fingerDown(0, {160, 130 - 30 * 2 - 15});
    s.frame();
    s.h.input().fingerUp(0);
    s.frame();
    EXPECT_EQ(s.get<Dropdown>("dd")->value(), 2);
    EXPECT_FALSE(s.get<Dropdown>("dd")->isExpanded());
    s.draw();
    EXPECT_EQ(s.ui.stats().glyphs, 3);
}

TEST_F(UiImageRender, JoystickRingShowsAtHomeWhenFixedAndUnderTheFingerWhenFloating) {
    auto joystick = [](int mode) {
        return scene(
            canvas(element("area", 0, 0, 160, 180,
                           R"({"type": "Joystick", "background": "ring", "handle": "knob", "mode": )" +
                               std::to_string(mode) + "}",
                           R"("children": [)" + element("ring", 70, 70, 60, 60, "", "", true) + "," +
                               element("knob", 70, 70, 30, 30, "", "", true) + "]")));
    };
    Rect home{40, 40, 60, 60};
    {
        ASSERT_TRUE(s.load(joystick(0)));
        s.frame();
        Image img = s.draw();
        EXPECT_GT(litShare(img, home, 0.1f), 0.1f);              // ring and knob at home
        EXPECT_GT(litShare(img, {65, 65, 10, 10}, 0.1f), 0.9f);  // the knob's centre
    }
    UiScene f;
    ASSERT_TRUE(f.initRenderer());
    ASSERT_TRUE(f.load(joystick(1)));
    f.frame();
    Image rest = f.draw();
    EXPECT_EQ(litShare(rest, {0, 0, 320, 180}, 0.05f), 0.0f);  // nothing at rest
    f.h.input().fingerDown(0, {130, 130});
    f.frame();
    Image held = f.draw();
    EXPECT_GT(litShare(held, {100, 100, 60, 60}, 0.1f), 0.1f);  // under the finger
    EXPECT_EQ(litShare(held, home, 0.05f), 0.0f);
    f.h.input().fingerUp(0);
    f.frame();
    EXPECT_EQ(litShare(f.draw(), {0, 0, 320, 180}, 0.05f), 0.0f);
}

TEST_F(UiImageRender, TheShadersAlsoCompileAsOpenGlEs30) {
    if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility"))
        GTEST_SKIP() << "this GL takes no OpenGL ES 3.0 shaders";
    gl::Dialect was = gl::dialect();
    gl::setDialect(gl::Dialect::Es30);
    UiScene es;
    bool ok = es.initRenderer();
    gl::setDialect(was);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(
        es.load(scene(canvas(element("img", 10, 10, 100, 50, image()) + "," +
                             element("txt", 120, 10, 190, 50, R"({"type": "Text", "text": "Ёж 鍵"})")))));
    Image img = es.draw();
    EXPECT_GT(litShare(img, {10, 10, 100, 50}), 0.99f);
    EXPECT_GT(litShare(img, {120, 10, 190, 50}), 0.02f);
}

}  // namespace
}  // namespace gloam::rtest
