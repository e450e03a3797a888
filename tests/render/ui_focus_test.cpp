// The menus' focus as drawn: a pale frame just outside the focused control, the control itself as
// it was, and over an open list the frame around the option the d-pad points at.
#include "ui_fixture.h"

namespace gloam::rtest {
namespace {

class UiFocusRender : public ::testing::Test {
  protected:
    void SetUp() override {
        GLOAM_REQUIRE_GL();
        ASSERT_TRUE(s.initRenderer());
        const std::string dark = R"({"type": "Image", "color": [0.05, 0.05, 0.05, 1]})";
        ASSERT_TRUE(s.load(scene(canvas(
            element("top", 20, 110, 100, 40, dark + R"(, {"type": "Button"})") + "," +
            element("bottom", 20, 30, 100, 40, dark + R"(, {"type": "Button"})") + "," +
            element("list", 180, 130, 120, 30,
                    dark + R"(, {"type": "Dropdown", "options": ["One", "Two", "Three", "Four"]})")))));
        s.frame();
    }
    void press(const std::string& button) { ASSERT_EQ(s.h.play("pad press " + button + "\nwait 2"), ""); }
    // The strips the frame's edges take round a rectangle: from half a pixel to 2.5 outside it.
    static float frameLit(const Image& img, Rect r) {
        return (litShare(img, {r.x, r.y + r.height + 1, r.width, 1.5f}, 0.5f) +
                litShare(img, {r.x, r.y - 2.5f, r.width, 1.5f}, 0.5f) +
                litShare(img, {r.x - 2.5f, r.y, 1.5f, r.height}, 0.5f) +
                litShare(img, {r.x + r.width + 1, r.y, 1.5f, r.height}, 0.5f)) /
               4;
    }
    UiScene s;
};

TEST_F(UiFocusRender, TheFrameIsDrawnRoundTheFocusedControlAndOverAnOpenList) {
    Image img = s.draw();
    EXPECT_EQ(frameLit(img, {20, 110, 100, 40}), 0.0f) << "no frame before the d-pad";

    press("dpdown");  // the first press shows the focus on the topmost: the list
    press("dpleft");
    img = s.draw();
    EXPECT_GT(frameLit(img, {20, 110, 100, 40}), 0.9f) << "the frame round the top button";
    EXPECT_LT(litShare(img, {24, 114, 92, 32}, 0.5f), 0.01f) << "the button itself is drawn as it was";
    EXPECT_EQ(frameLit(img, {20, 30, 100, 40}), 0.0f);

    press("dpdown");
    img = s.draw();
    EXPECT_GT(frameLit(img, {20, 30, 100, 40}), 0.9f) << "the frame moved down";
    EXPECT_EQ(frameLit(img, {20, 110, 100, 40}), 0.0f);

    // the list: open, then down to its second option, which the frame surrounds over the list
    press("dpright");
    press("a");
    auto* list = s.get<Dropdown>("list");
    ASSERT_TRUE(list->isExpanded());
    press("dpdown");
    img = s.draw();
    EXPECT_GT(frameLit(img, list->optionRect(1)), 0.9f);
    EXPECT_EQ(list->value(), 0);
}

}  // namespace
}  // namespace gloam::rtest
