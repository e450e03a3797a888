#include "game/settings/StoredLevel.h"

#include <algorithm>
#include <cmath>

#include "game/settings/StoredKey.h"

namespace gloam {

void StoredLevel::start() {
    const std::string k = key();
    if (k.empty()) return;
    float v = firstRunLevel();
    bool heldBack = false;
    if (isStored(*SV, k)) {
        const float stored = SV->LoadFloat(k);
        const bool usable = slide ? !StoredSlider::unusable(*SV, k, *slide)
                                  : std::isfinite(stored) && stored >= lowest() && stored <= highest();
        if (usable)
            v = stored;
        else
            heldBack = true;
    }
    if (slide) {
        // Keeps change, which is bound to the slider, from applying and saving a value the player
        // did not choose.
        starting_ = true;
        slide->setValue(v);
        starting_ = false;
        // The slider may adjust what it is given, so its own value is the one applied and held
        // back.
        v = slide->value();
        if (heldBack) stored_.holdBack(v);
    }
    level_ = v;
    apply(level_);
    show();
}

void StoredLevel::change() {
    if (starting_ || !slide) return;
    const std::string k = key();
    if (k.empty()) return;
    level_ = slide->value();
    apply(level_);
    show();
    if (stored_.shouldStore(*slide)) SV->SaveFloat(k, level_);
}

void StoredLevel::show() {
    // Rounds to the nearest percent: 0.456 shows as 46%.
    if (textValue) textValue->text = std::to_string(static_cast<int>(std::lround(level_ * 100.0f))) + "%";
}

}  // namespace gloam
