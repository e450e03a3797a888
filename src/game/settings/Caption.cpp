/*
 * Keeps a caption's visibility, size and plate in line with the options by running the same follow
 * step at the start and in every frame.
 */
#include "game/settings/Caption.h"

#include <cmath>

#include "game/settings/SharedSettings.h"

namespace gloam {

void Caption::awake() {
    text_ = Ref<Text>(getComponent<Text>());
    plate_ = Ref<Image>(getComponent<Image>());
    // Taken before follow first resizes the text; scaling always starts from this size, so it
    // cannot build up.
    if (text_) baseSize_ = text_->fontSize;
}

void Caption::start() {
    follow();
}

void Caption::update() {
    follow();
}

void Caption::follow() {
    if (!text_) return;
    const CaptionLook look = captionLook(prefs());
    if (text_->enabled() != look.shown) text_->setEnabled(look.shown);
    // A base size of 20 at scale 1.3 gives 26.
    const int size = look.large ? static_cast<int>(std::lround(float(baseSize_) * largeScale)) : baseSize_;
    if (text_->fontSize != size) text_->fontSize = size;
    // A hidden caption hides its plate too, whatever the plate option says.
    const bool plate = look.shown && look.plate;
    if (plate_ && plate_->enabled() != plate) plate_->setEnabled(plate);
}

void Caption::reflect(Fields<Caption>& f) {
    f.field("largeScale", &Caption::largeScale);
}

}  // namespace gloam
