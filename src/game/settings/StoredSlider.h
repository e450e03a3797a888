// A setting chosen on a slider and kept in the store. A stored value that the slider could not have
// given (not a number, or outside the slider's range: a damaged store, a slider whose range has
// changed) is not applied: the setting starts from its first-run value instead, and the store keeps
// what it holds until the player moves the slider away from that value.
#pragma once

#include <optional>
#include <string>

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class StoredSlider {
  public:
    // Whether `sv` holds `key` with a value that `slider` cannot show as it is.
    static bool unusable(Save& sv, const std::string& key, const Slider& slider);
    // The slider shows `value` in place of the stored one: not to be stored while it stays there.
    void holdBack(float value) { held_ = value; }
    // Whether the slider's value is to be stored now.
    bool shouldStore(const Slider& slider);

  private:
    std::optional<float> held_;
};

}  // namespace gloam
