// The look area: while a finger (or the mouse) holds it, TouchDist is how far the pointer moved since
// the previous frame, in screen pixels; the first-person controller turns by it.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class FixedTouchField : public Script, public PointerHandler {
    GLOAM_COMPONENT(FixedTouchField)
  public:
    Vector2 TouchDist;
    Vector2 PointerOld;
    bool Pressed = false;

    void update() override;
    // A look area that is hidden gives no look input (its last drag would otherwise be read again
    // in every frame until it is shown).
    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    int pointerId() const { return PointerId; }
    // Where the pointer that pressed the area is now.
    Vector2 currentPointer() const;
    static void reflect(Fields<FixedTouchField>& f);

  protected:
    int PointerId = 0;
};

}  // namespace gloam
