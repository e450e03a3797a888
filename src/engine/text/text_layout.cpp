/*
 * Keeps the wrapped lines of texts, and the sizes at which they fit their rectangles, in two hash
 * maps, so that a text drawn again costs lookups instead of a new layout. A fit tries sizes
 * through the same layout cache and returns a pointer into it. Both maps stamp entries with the
 * frame counter that age() advances, and age() may drop entries, so pointers must not outlive it.
 * The caption functions at the end place the words of dropdowns and input fields in pixels.
 */
#include "engine/text/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/gloam.h"

namespace gloam {

namespace {

// Cache keys hold lengths in whole eighths, so float noise makes no new entries: 100.03 gives
// 800.24, rounded to 800, the same key as 100.
int eighths(float v) {
    return int(std::lround(v * 8));
}

bool fitsIn(const TextLayout& l, Rect r) {
    constexpr float kSlack = 0.5f;
    if (l.cuts > 0) return false;
    // A side of 0 or less sets no limit.
    if (r.width > 0 && l.width > r.width + kSlack) return false;
    return !(r.height > 0 && l.height() > r.height + kSlack);
}

}  // namespace

int pixelSize(float fontSize, float scale) {
    return std::max(1, int(std::lround(fontSize * scale)));
}

size_t TextLayouter::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(k.text);
    auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(size_t(k.px));
    mix(size_t(k.minPx));
    mix(size_t(k.width));
    mix(size_t(k.height));
    mix(size_t(k.bold) | size_t(k.bestFit) << 1 | size_t(k.face) << 2);
    return h;
}

const TextLayout& TextLayouter::layout(const std::string& text, int px, bool bold, float width,
                                       Typeface face) {
    // Fields the lines do not depend on stay fixed, so fits that differ only in height share one
    // layout.
    Key key{text, px, 0, bold, false, face, eighths(std::max(0.0f, width)), 0};
    auto it = layouts_.find(key);
    if (it == layouts_.end())
        it =
            layouts_
                .emplace(std::move(key), Layout{font_.layout(text, px, bold, std::max(0.0f, width), face), 0})
                .first;
    it->second.lastUsed = frame_;
    return it->second.layout;
}

FittedText TextLayouter::fit(const std::string& text, Rect r, int px, int minPx, bool bold, bool bestFit,
                             Typeface face) {
    minPx = std::clamp(minPx, 1, px);
    float width = std::max(0.0f, r.width);
    Key key{text, px, minPx, bold, bestFit, face, eighths(width), eighths(std::max(0.0f, r.height))};
    auto it = fits_.find(key);
    if (it == fits_.end()) {
        Fit f{px, fitsIn(layout(text, px, bold, width, face), r), 0};
        if (!f.fits && bestFit) {
            // the largest size that fits, by halving the range between the smallest and the asked
            int lo = minPx, hi = px - 1;
            f.px = minPx;
            f.fits = false;
            // With minPx 10 and px 20 the range is 10 to 19 and 14 is tried first; if it fits, 15
            // to 19 remain, else 10 to 13. This relies on smaller sizes fitting wherever a larger
            // one does.
            while (lo <= hi) {
                int mid = (lo + hi) / 2;
                if (fitsIn(layout(text, mid, bold, width, face), r)) {
                    f.px = mid;
                    f.fits = true;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
        }
        it = fits_.emplace(std::move(key), f).first;
    }
    it->second.lastUsed = frame_;
    // Looked up again by size, because age() can drop a layout while its fit stays cached.
    return {&layout(text, it->second.px, bold, width, face), it->second.px, it->second.fits};
}

FittedText TextLayouter::fit(const Text& t, Rect r, float scale) {
    return fit(t.text, r, pixelSize(float(t.fontSize), scale), pixelSize(float(t.minFontSize), scale), t.bold,
               t.bestFit, typefaceNamed(t.font));
}

std::optional<BuiltInCaption> builtInCaption(const GameObject& go) {
    Rect r = go.transform().screenRect();
    float pad = 10 * go.transform().canvasScale();
    if (auto* dd = go.getComponent<Dropdown>(); dd && dd->isActiveAndEnabled() && !dd->captionText &&
                                                dd->value() >= 0 && dd->value() < int(dd->options.size()))
        return BuiltInCaption{&dd->options[size_t(dd->value())],
                              {r.x + pad, r.y, r.width - pad * 3, r.height}};
    if (auto* f = go.getComponent<InputField>(); f && f->isActiveAndEnabled() && !f->textComponent)
        return BuiltInCaption{&f->text(), {r.x + pad, r.y, r.width - pad * 2, r.height}};
    return std::nullopt;
}

OptionCaption optionCaption(const Dropdown& dd, size_t i) {
    OptionCaption c;
    c.area = dd.optionRect(i);
    float pad = 10 * dd.transform().canvasScale();
    c.text = {c.area.x + pad, c.area.y, c.area.width - 2 * pad, c.area.height};
    if (dd.captionText) c.fontSize = dd.captionText->fontSize, c.minFontSize = dd.captionText->minFontSize;
    return c;
}

void TextLayouter::age() {
    ++frame_;
    // Layouts hold atlas positions, which a reset makes stale; fits hold only a size and a
    // verdict, so they stay.
    if (generation_ != font_.generation()) {
        layouts_.clear();
        generation_ = font_.generation();
    }
    auto drop = [&](auto& map) {
        if (map.size() < 256) return;
        for (auto it = map.begin(); it != map.end();)
            it = frame_ - it->second.lastUsed > 60 ? map.erase(it) : std::next(it);
    };
    drop(layouts_);
    drop(fits_);
}

}  // namespace gloam
