// The layout rules every screen of the game keeps, checked on the UI as it stands (the same
// description --dump-ui writes): nothing leaves the screen or touches its edge, no text leaves its
// room, no two controls a finger can reach overlap, controls keep inside the safe area and are
// thumb-sized on a phone, and texts are large and contrasted enough to read.
#pragma once

#include <string>
#include <vector>

#include "engine/text/text_layout.h"
#include "engine/ui/ui_dump.h"

namespace gloam::test {

struct ScreenShape {
    const char* name;
    int width, height;
    float dpi;  // a device of that shape
    bool phone;
    Runtime::Insets safe{};
};

// The shapes the game is laid out for, from 4:3 tablets to 21:9 phones.
const std::vector<ScreenShape>& screenShapes();
// A phone with a notch and rounded corners in landscape: insets on every side.
ScreenShape notchedPhone();

// Puts the world on that screen.
void useScreen(World& world, const ScreenShape& s);

// What breaks the rules on the world's screen now, one line each naming the element.
std::vector<std::string> layoutProblems(World& world, TextLayouter& texts);

// What breaks the rules when the menus' focus frame is drawn around a control on screen now: it
// leaves the screen or covers another control a tap could press.
std::vector<std::string> focusFrameProblems(World& world);

// A font that measures as the renderer's does, shared by a test program.
TextLayouter& measuringTexts();

// The ten languages by their number in the store (1 English ... 10 Italian).
constexpr int kLanguages = 10;
void useLanguage(World& world, int language);

}  // namespace gloam::test
