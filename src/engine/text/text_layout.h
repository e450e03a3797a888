// How a text sits in its rectangle, the same for the renderer that draws it and for a run without a
// screen that reports it (--dump-ui): the size it is drawn at, shrunk to fit where the text asks
// for it, and its lines, wrapped at the rectangle's width.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/text/font.h"
#include "platform/math.h"

namespace gloam {

class Dropdown;
class GameObject;
class Text;

// A font size in reference units at a canvas's scale, in whole pixels (at least 1).
int pixelSize(float fontSize, float scale);

struct FittedText {
    const TextLayout* layout = nullptr;  // valid until the next age()
    int px = 0;                          // the size it is drawn at
    bool fits = true;                    // no word cut, no line wider, the block no taller than the rectangle
};

class TextLayouter {
  public:
    explicit TextLayouter(Font& font) : font_(font) {}
    Font& font() { return font_; }

    // The lines of `text` at `px`, wrapped at `width` (none when it is 0 or less). Kept while in use.
    const TextLayout& layout(const std::string& text, int px, bool bold, float width,
                             Typeface face = Typeface::Ui);
    // The text in `r` at `px`; with `bestFit`, drawn at the largest size from `minPx` up that fits
    // (at `minPx` when none does).
    FittedText fit(const std::string& text, Rect r, int px, int minPx, bool bold, bool bestFit,
                   Typeface face = Typeface::Ui);
    // A Text component in its rectangle, at its canvas's scale, in the face it names.
    FittedText fit(const Text& t, Rect r, float scale);
    // Once a frame: forgets what was not used for a while, and everything when the font's atlas was
    // reset (the glyphs' places in it changed).
    void age();
    size_t cached() const { return layouts_.size(); }

  private:
    struct Key {
        std::string text;
        int px = 0, minPx = 0;
        bool bold = false, bestFit = false;
        Typeface face = Typeface::Ui;
        int width = 0, height = 0;  // in 1/8 pixels
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Layout {
        TextLayout layout;
        long long lastUsed = 0;
    };
    struct Fit {
        int px = 0;
        bool fits = true;
        long long lastUsed = 0;
    };
    Font& font_;
    std::unordered_map<Key, Layout, KeyHash> layouts_;
    std::unordered_map<Key, Fit, KeyHash> fits_;
    long long frame_ = 0;
    std::uint64_t generation_ = 0;
};

// The caption a dropdown without a caption text, or an input field without a text object, draws
// on itself: the words, where (pixels) and at which size (reference units).
struct BuiltInCaption {
    const std::string* text = nullptr;
    Rect rect;
    int fontSize = 24, minFontSize = 12;
};
std::optional<BuiltInCaption> builtInCaption(const GameObject& go);

// Option i of an open dropdown's list: its place and where its words stand in it.
struct OptionCaption {
    Rect area, text;
    int fontSize = 24, minFontSize = 12;
};
OptionCaption optionCaption(const Dropdown& dd, size_t i);

}  // namespace gloam
