// A setting that is a level on a slider (the picture's brightness, a volume), kept in the store as a
// float. When its object starts it applies the stored level, or its first-run level while none is
// stored (or the stored one is no number or lies outside the slider's range: that stays in the store
// until the player moves the slider); the slider shows it and its text shows it in percent. Moving
// the slider applies the level at once and stores it. Without a slider (a scene that offers no
// control for it) the stored level is only applied.
#pragma once

#include <string>

#include "game/persistence/Save.h"
#include "game/settings/StoredSlider.h"
#include "platform/gloam.h"

namespace gloam {

class StoredLevel : public Script {
  public:
    Ref<Save> SV;
    Ref<Slider> slide;    // optional
    Ref<Text> textValue;  // optional: the level in percent

    void start() override;
    // Bound to the slider's change event.
    void change();

    // The level in force.
    float level() const { return level_; }

  protected:
    template <class T>
    static void reflectLevel(Fields<T>& f) {
        f.field("SV", &T::SV);
        f.field("slide", &T::slide).optional();
        f.field("textValue", &T::textValue).optional();
        f.op("change", &T::change);
    }
    // The stored key; empty: the setting is misconfigured and does nothing.
    virtual std::string key() const = 0;
    virtual float firstRunLevel() const = 0;
    // Where a level without a slider is kept.
    virtual float lowest() const = 0;
    virtual float highest() const = 0;
    virtual void apply(float level) = 0;

  private:
    void show();
    float level_ = 0;
    bool starting_ = false;
    StoredSlider stored_;
};

}  // namespace gloam
