#include "game/player/FixedTouchField.h"

namespace gloam {

void FixedTouchField::update() {
    if (!Pressed) {
        TouchDist = {};
        return;
    }
    Vector2 p = currentPointer();
    TouchDist = p - PointerOld;
    PointerOld = p;
}

Vector2 FixedTouchField::currentPointer() const {
    // The pointer id picks a place in the list of current touches; any other id follows the mouse.
    // When the touch at that place is another finger (one that went down earlier has lifted, so the
    // list moved up), the finger that pressed the area is found by its id instead: the view would
    // otherwise jump to wherever the mouse was left, or follow the other thumb.
    const Input& in = input();
    const bool inList = PointerId >= 0 && PointerId < in.touchCount();
    if (inList && in.touch(PointerId).fingerId == PointerId) return in.touch(PointerId).position;
    if (PointerId >= 0)
        for (const Touch& t : in.touches())
            if (t.fingerId == PointerId) return t.position;
    return inList ? in.touch(PointerId).position : in.mousePosition();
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
