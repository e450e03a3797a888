// A hold button on the HUD (the jump button): pressed from the finger going down on it until the
// finger comes up on it.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class FixedButton : public Script, public PointerHandler {
    GLOAM_COMPONENT(FixedButton)
  public:
    bool Pressed = false;

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    static void reflect(Fields<FixedButton>& f);
};

}  // namespace gloam
