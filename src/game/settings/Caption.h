// A caption on the HUD (a door's "locked", the radio's knocks, what a place says), drawn as the
// player's options ask: not at all, larger, or on a dark plate (an Image of its own object, drawn
// under the words). It follows the options every frame it shows, so a change in the pause menu
// holds for a caption already on screen.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Caption : public Script {
    GLOAM_COMPONENT(Caption)
  public:
    float largeScale = 1.3f;  // the larger size, against the scene's

    void awake() override;
    void start() override;
    void update() override;
    static void reflect(Fields<Caption>& f);

  private:
    void follow();
    Ref<Text> text_;
    Ref<Image> plate_;
    int baseSize_ = 0;
};

}  // namespace gloam
