// The UI as it stands on the screen, element by element, for --dump-ui and the layout tests: where
// each element active in the scene is drawn, what kind of element it is, and for a text the room
// its laid-out words take, measured by the same layout code the renderer draws with.
//
// A dump is one line per element, in drawing order (the last on top), tab-separated:
//   path  kind  x  y  w  h  [text width  text height  text as shown]
// the path of object names from the root, the kind (the control's type, such as Button, Slider or
// FixedButton; else Text, Image or Rect), the rectangle in pixels with the origin at the bottom
// left, and for an element that shows words three more columns (empty for the others). The
// options of an open dropdown's list follow it as "PATH/Option N" of kind Option.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace gloam {

class TextLayouter;

struct UiElementInfo {
    const GameObject* object = nullptr;
    std::string path;
    std::string kind;
    Rect rect;
    bool pressable = false;      // takes presses now: an active handler of pointers, interactable
    bool takesPointers = false;  // stops a touch from reaching what lies under it
    bool hasText = false;
    std::string shown;  // the words as drawn
    float textWidth = 0, textHeight = 0;
    Rect textRect;     // the room the words are laid out in
    int px = 0;        // the size they are drawn at
    bool fits = true;  // the words fit their room
};

std::vector<UiElementInfo> describeUi(World& world, TextLayouter& texts);
std::string formatUiDump(const std::vector<UiElementInfo>& elements);
// Writes the dump of the world's UI to `path`; false with `error` when it cannot be written.
bool writeUiDump(World& world, TextLayouter& texts, const std::string& path, std::string& error);

}  // namespace gloam
