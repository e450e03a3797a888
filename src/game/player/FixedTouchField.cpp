#include "game/player/FixedTouchField.h"

namespace gloam {

void FixedTouchField::update() {
    if (!Pressed) {
        TouchDist = {};
        return;
    }
    // The pointer id picks a place in the list of current touches (not a finger by its id); any
    // other id follows the mouse.
    const Input& in = input();
    Vector2 p =
        PointerId >= 0 && PointerId < in.touchCount() ? in.touch(PointerId).position : in.mousePosition();
    TouchDist = p - PointerOld;
    PointerOld = p;
}

void FixedTouchField::onDisable() {
    TouchDist = {};
}

void FixedTouchField::onPointerDown(const PointerEvent& e) {
    Pressed = true;
    PointerId = e.pointerId;
    PointerOld = e.position;
}

void FixedTouchField::onPointerUp(const PointerEvent&) {
    Pressed = false;
}

void FixedTouchField::reflect(Fields<FixedTouchField>& f) {
    f.field("TouchDist", &FixedTouchField::TouchDist).runtime();
    f.field("PointerOld", &FixedTouchField::PointerOld).runtime();
    f.field("PointerId", &FixedTouchField::PointerId).runtime();
    f.field("Pressed", &FixedTouchField::Pressed).runtime();
}

}  // namespace gloam
