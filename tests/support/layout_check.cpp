/*
 * Measures the UI as it stands on a given screen and returns each problem as a line of text, an
 * empty list meaning none was found. A test picks a shape, applies it with useScreen and passes
 * the world to layoutProblems, with measuringTexts as the layouter. That takes the elements in
 * drawing order, finds which controls a finger can reach, then checks places, sizes, overlaps and
 * text contrast. focusFrameProblems checks the focus frame around each control in the same way.
 * Rects are in screen pixels with y growing upward, and sizes in millimetres come from the
 * screen's dpi.
 */
#include "support/layout_check.h"

#include "engine/ui/ui_focus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace gloam::test {

namespace {

// A finger's pad needs about 9 mm on the glass; "about": 8.5 passes.
constexpr float kThumbMm = 8.5f;
// The smallest text a phone's guidelines allow: 12 points of 160 per inch, 1.9 mm.
constexpr float kSmallestTextMm = 1.9f;
// A text block keeps this much of the screen's short side from its edges.
constexpr float kEdgeShare = 0.01f;
// Pixels a rect may stick out before it counts as outside, so that rounding in the layout raises
// no problem.
constexpr float kSlack = 0.5f;

// Equal rects count as inside each other, so a cover of exactly a control's size hides it.
bool inside(Rect inner, Rect outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// Width and height of the shared area; either is negative when the rects stand apart, so both are
// tested rather than their product. Neighbours sharing an edge, or up to one pixel, do not
// overlap: spans 0 to 100 and 99.5 to 200 share 0.5.
bool overlap(Rect a, Rect b) {
    float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 1 && h > 1;
}

// Walks up from the parent, so an object is not below itself, and a null child is below nothing.
bool isBelow(const GameObject* child, const GameObject* parent) {
    for (Transform* t = child ? child->transform().parent() : nullptr; t; t = t->parent())
        if (&t->gameObject() == parent) return true;
    return false;
}

std::string where(const Rect& r) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.0f, %.0f, %.0f x %.0f)", double(r.x), double(r.y), double(r.width),
                  double(r.height));
    return b;
}

// Touch areas that lie under the controls by design: the look area and the joystick's.
bool isSurface(const UiElementInfo& e) {
    return e.kind == "FixedTouchField" || e.kind == "Joystick";
}

// Where the words of a text stand in their room, as the renderer aligns them.
Rect textBlock(const UiElementInfo& e) {
    TextAnchor a = TextAnchor::MiddleLeft;
    if (auto* t = e.object->getComponent<Text>(); t && t->enabled() && e.kind != "Option") a = t->alignment;
    // The anchor's number holds column and row in threes: 5 gives column 2 and row 1, the right
    // end of the middle row. Reordering the enum would break this.
    int col = int(a) % 3, row = int(a) / 3;
    Rect r = e.textRect;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - e.textWidth) * 0.5f : r.x + r.width - e.textWidth;
    // Row 0 is the top. A text 20 high in a room from y 100 to 140 has its top at 140 in row 0,
    // 130 in row 1 and 120 in row 2.
    float top = row == 0   ? r.y + r.height
                : row == 1 ? r.y + r.height - (r.height - e.textHeight) * 0.5f
                           : r.y + e.textHeight;
    return {x, top - e.textHeight, e.textWidth, e.textHeight};
}

// Undoes the sRGB curve, since luminance has to be summed from linear light.
float linear(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luminance(Color c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
// Takes what lies under as opaque and returns an opaque colour, so layers can be stacked one call
// after another. White at alpha 0.6 over 0.03 gives 0.6 + 0.012 = 0.612.
Color over(Color top, Color under) {
    float a = mathf::clamp01(top.a);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}
// Alpha comes from the tint alone; the colours from spriteRange are opaque anyway.
Color tinted(Color tint, Color c) {
    return {tint.r * c.r, tint.g * c.g, tint.b * c.b, tint.a};
}

// The darkest and the lightest a picture's opaque pixels get, leaving out the odd speck (the 5th
// and the 95th of a hundred by luminance): a text over it must read against both.
std::pair<Color, Color> spriteRange(const Sprite& s) {
    // Kept by the sprite's address for the rest of the process, so a picture's pixels are gone
    // through once however many texts and screens are checked.
    static std::map<const Sprite*, std::pair<Color, Color>> known;
    if (auto it = known.find(&s); it != known.end()) return it->second;
    std::vector<std::pair<float, Color>> px;
    const auto& rgba = s.rgba();
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i + 3] >= 128) {
            Color c{rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1};
            px.emplace_back(luminance(c), c);
        }
    // A picture without an opaque pixel counts as white, which leaves the image's tint as its
    // colour.
    std::pair<Color, Color> range{{1, 1, 1, 1}, {1, 1, 1, 1}};
    if (!px.empty()) {
        // Puts only the k-th pixel in its sorted place, which is cheaper than a full sort; the
        // second call works on whatever order the first left. With 200 pixels the picks are 10 and
        // 190, and with a single pixel both are 0, so the index stays in range.
        auto nth = [&](size_t k) {
            std::nth_element(px.begin(), px.begin() + long(k), px.end(),
                             [](auto& a, auto& b) { return a.first < b.first; });
            return px[k].second;
        };
        range = {nth(px.size() / 20), nth(px.size() * 19 / 20)};
    }
    return known[&s] = range;
}

}  // namespace

const std::vector<ScreenShape>& screenShapes() {
    static const std::vector<ScreenShape> shapes = {
        {"1280x720 (16:9 phone)", 1280, 720, 267, true},
        {"2340x1080 (19.5:9 phone)", 2340, 1080, 400, true},
        {"2400x1080 (20:9 phone)", 2400, 1080, 405, true},
        {"2778x1284 (19.5:9 phone)", 2778, 1284, 458, true},
        {"1600x720 (20:9 phone)", 1600, 720, 270, true},
        {"2048x1536 (4:3 tablet)", 2048, 1536, 264, false},
        {"1024x768 (4:3 tablet)", 1024, 768, 132, false},
    };
    return shapes;
}

ScreenShape notchedPhone() {
    return {"2400x1080 with a notch and round corners", 2400, 1080, 405, true, {96, 24, 96, 48}};
}

// Sets all three together, so that no dpi or insets of the shape tried before remain.
void useScreen(World& world, const ScreenShape& s) {
    world.setScreenSize(s.width, s.height);
    world.setScreenDpi(s.dpi);
    world.setSafeAreaInsets(s.safe);
}

void useLanguage(World& world, int language) {
    world.prefs().setInt("PlayerSettings_Language0", language);
}

TextLayouter& measuringTexts() {
    // The font comes first because the layouter is built on it and must be destroyed before it. A
    // font that fails to load is reported once, in the test that calls this first.
    static Font font;
    static TextLayouter texts = [] {
        std::string err;
        FontOptions o;
        o.measureOnly = true;
        EXPECT_TRUE(font.init(err, o)) << err;
        return TextLayouter(font);
    }();
    return texts;
}

// Relies on describeUi listing elements in drawing order: a later index lies over an earlier one.
// One element can add several lines.
std::vector<std::string> layoutProblems(World& world, TextLayouter& texts) {
    std::vector<std::string> out;
    const Rect screen{0, 0, float(world.screenWidth()), float(world.screenHeight())};
    const Rect safe = world.safeArea();
    const float dpi = world.screenDpi();
    // Judged by the glass, not the pixels: 720 px at 267 dpi is 68 mm, a phone; 1536 px at 264 dpi
    // is 148 mm, not one.
    const bool phone = dpi > 0 && std::min(screen.width, screen.height) / dpi * 25.4f < 90.0f;
    const float edge = std::min(screen.width, screen.height) * kEdgeShare;
    const Rect inner{edge, edge, screen.width - 2 * edge, screen.height - 2 * edge};
    // With no dpi every length comes out huge, so the size checks pass instead of failing on a
    // guess. At 400 dpi the 8.5 mm for a thumb are about 134 px.
    auto mm = [&](float px) { return dpi > 0 ? px / dpi * 25.4f : 1e9f; };
    auto say = [&](const UiElementInfo& e, const std::string& what) { out.push_back(e.path + ": " + what); };

    std::vector<UiElementInfo> all = describeUi(world, texts);
    // A control a finger can reach: nothing that takes touches lies whole over it. An open list
    // takes every touch while it is open.
    bool listOpen =
        std::any_of(all.begin(), all.end(), [](const UiElementInfo& e) { return e.kind == "Option"; });
    std::vector<bool> reachable(all.size(), false);
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i].pressable || (listOpen && all[i].kind != "Option")) continue;
        reachable[i] = true;
        // Only a cover over the whole control makes it unreachable; a partly covered one stays
        // reachable and can be reported as an overlap below. The control's own children do not
        // count, since they are part of it.
        for (size_t j = i + 1; j < all.size() && reachable[i]; ++j)
            if (all[j].takesPointers && all[j].object != all[i].object &&
                !isBelow(all[j].object, all[i].object) && inside(all[i].rect, all[j].rect))
                reachable[i] = false;
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const UiElementInfo& e = all[i];
        if (!inside(e.rect, screen)) say(e, "leaves the screen at " + where(e.rect));
        if (e.hasText && !e.shown.empty()) {
            Rect block = textBlock(e);
            // Only the first of these three is reported: the place of a text that does not fit
            // says little, and one at the screen's edge needs no second line about the safe area.
            if (!e.fits)
                say(e, "\"" + e.shown + "\" does not fit its " + where(e.textRect) + " even at " +
                           std::to_string(e.px) + " px");
            else if (!inside(block, inner))
                say(e, "\"" + e.shown + "\" touches the screen's edge at " + where(block));
            else if (!inside(block, safe))
                say(e, "\"" + e.shown + "\" stands outside the safe area at " + where(block));
            // a caption's words stand clear of the controls that are not its own
            for (size_t j = 0; j < i; ++j)
                if (reachable[j] && !isSurface(all[j]) && all[j].kind != "Option" &&
                    all[j].object != e.object && !isBelow(e.object, all[j].object) && e.kind != "Option" &&
                    overlap(block, all[j].rect))
                    say(e, "\"" + e.shown + "\" lies over " + all[j].path);
            if (mm(float(e.px)) < kSmallestTextMm)
                say(e,
                    "\"" + e.shown + "\" is drawn " + std::to_string(e.px) + " px high, too small to read");
            // the contrast against what is drawn under it: the images before it that cover its
            // middle, over the dark of the 3-D view
            auto* t = e.object->getComponent<Text>();
            if (t && t->enabled() && e.kind != "Option") {
                // (a picture under it: its darkest and its lightest, the worse of the two counts)
                Color dark{0.03f, 0.03f, 0.03f, 1}, light = dark;
                bool overView = true;
                Vector2 mid = block.center();
                // Includes the element itself, as an Image on the same object is the background of
                // its own text. Going in drawing order matters, because each layer is blended over
                // the result so far.
                for (size_t j = 0; j <= i; ++j) {
                    auto* img = all[j].object->getComponent<Image>();
                    if (!img || !img->enabled() || !all[j].rect.contains(mid)) continue;
                    // Filled images add nothing to the background and do not count as hiding the
                    // view.
                    if (img->type == Image::Type::Filled) continue;
                    // Here the image's colour is all there is, so both ends get the same layer and
                    // no pixels are read.
                    bool plain = !img->sprite || img->sprite->name() == "white";
                    if (plain) {
                        dark = over(img->color, dark), light = over(img->color, light);
                    } else {
                        auto [lo, hi] = spriteRange(*img->sprite);
                        dark = over(tinted(img->color, lo), dark),
                        light = over(tinted(img->color, hi), light);
                    }
                    // From this alpha on, a layer counts as a backing, and the text over it needs
                    // no shadow.
                    if (img->color.a >= 0.6f) overView = false;
                }
                // The contrast ratio of the web accessibility guidelines, from 1 for equal colours
                // to 21 for black and white. A translucent text is blended with its background
                // first, as that is the colour seen.
                auto against = [&](Color under) {
                    float fg = luminance(over(t->color, under)), bg = luminance(under);
                    return (std::max(fg, bg) + 0.05f) / (std::min(fg, bg) + 0.05f);
                };
                float contrast = std::min(against(dark), against(light));
                // Large or bold text may do with less. At 400 dpi, 48 px is 3.05 mm and needs 3,
                // while 32 px is 2.03 mm and needs 4.5 unless bold.
                float needed = mm(float(e.px)) >= 3.0f || t->bold ? 3.0f : 4.5f;
                if (contrast < needed)
                    say(e, "\"" + e.shown + "\" has a contrast of " + std::to_string(contrast) +
                               " to what lies under it");
                else if (overView && !t->shadow)
                    say(e, "\"" + e.shown + "\" lies over the 3-D view without a shadow");
            }
        }
        // a small mark of the HUD (a bracket, an icon) drawn over a control that is not its own
        if (e.kind == "Image" && e.rect.width * e.rect.height < screen.width * screen.height * 0.05f)
            for (size_t j = 0; j < i; ++j)
                if (reachable[j] && !isSurface(all[j]) && all[j].kind != "Option" &&
                    !isBelow(e.object, all[j].object) && overlap(e.rect, all[j].rect))
                    say(e, "is drawn over " + all[j].path);
        // The rest concerns only controls that can be touched; a covered one may lie anywhere on
        // the screen.
        if (!reachable[i]) continue;
        if (!inside(e.rect, safe)) say(e, "a control outside the safe area at " + where(e.rect));
        if (phone && mm(std::min(e.rect.width, e.rect.height)) < kThumbMm)
            say(e, "a control of " + std::to_string(mm(std::min(e.rect.width, e.rect.height))) +
                       " mm on the phone's glass, too small for a thumb");
        // Touch surfaces have passed the safe area and thumb checks above, but other controls may
        // lie on them. Below, j starts after i, so each pair is reported once, under the one drawn
        // first.
        if (isSurface(e)) continue;
        for (size_t j = i + 1; j < all.size(); ++j)
            if (reachable[j] && !isSurface(all[j]) && all[j].object != e.object &&
                !isBelow(all[j].object, e.object) && !isBelow(e.object, all[j].object) &&
                overlap(e.rect, all[j].rect))
                say(e, "overlaps " + all[j].path + " at " + where(e.rect) + " and " + where(all[j].rect));
    }
    return out;
}

// Every control is taken in turn as the focused one. Both orders of a pair are tried, because one
// control's frame can reach its neighbour while the neighbour's frame does not reach back. Parents
// and children are let off, since a frame around one naturally meets the other.
std::vector<std::string> focusFrameProblems(World& world) {
    std::vector<std::string> out;
    const Rect screen{0, 0, float(world.screenWidth()), float(world.screenHeight())};
    auto controls = UiFocus::candidates(world);
    for (GameObject* go : controls) {
        Rect ring = UiFocus::frameRect(world, go->transform().screenRect(), go->transform().canvasScale());
        if (!inside(ring, screen))
            out.push_back(go->name() + ": the focus frame leaves the screen at " + where(ring));
        for (GameObject* other : controls)
            if (other != go && !isBelow(other, go) && !isBelow(go, other) &&
                overlap(ring, other->transform().screenRect()))
                out.push_back(go->name() + ": the focus frame covers " + other->name());
    }
    return out;
}

}  // namespace gloam::test
