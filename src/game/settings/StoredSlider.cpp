/*
 * Judges stored values against a slider's range and keeps a substituted value from overwriting the
 * store.
 */
#include "game/settings/StoredSlider.h"

#include <algorithm>
#include <cmath>

#include "game/settings/StoredKey.h"

namespace gloam {

bool StoredSlider::unusable(Save& sv, const std::string& key, const Slider& slider) {
    if (!isStored(sv, key)) return false;
    float v = sv.LoadFloat(key);
    // Ordering the ends lets a reversed slider, say from 10 to 1, accept 5.
    float lo = std::min(slider.minValue, slider.maxValue), hi = std::max(slider.minValue, slider.maxValue);
    return !std::isfinite(v) || v < lo || v > hi;
}

bool StoredSlider::shouldStore(const Slider& slider) {
    if (held_ && *held_ == slider.value()) return false;
    // Once the slider has moved, the hold is over: coming back to the same value stores it.
    held_.reset();
    return true;
}

}  // namespace gloam
