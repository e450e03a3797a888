/*
 * Finds which UI element a pointer meets and passes presses, drags and releases to its handler.
 * processInput feeds touches, the mouse and the focus's taps into down, drag and up, which share
 * presses_, keyed by pointer id; down also sets the input field that typing goes to. Targets come
 * from hitTest, which reads drawOrder backwards. TouchBoard is separate: it gathers finger changes
 * between frames, and its apply must run before processInput for them to count in that frame.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <unordered_set>

namespace gloam {

namespace {

// A raycast target without a handler counts too: it blocks what lies under it, although pressing
// it may do nothing.
bool takesPointers(GameObject& go) {
    for (auto& c : go.components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->enabled()) return true;
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) return true;
    }
    return false;
}

PointerHandler* handlerOf(GameObject& go) {
    for (auto& c : go.components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) return h;
    return nullptr;
}

// Parents come before their children and earlier siblings before later ones, so later entries lie
// on top. An inactive object cuts off its whole subtree, while one without a rectangle is only
// left out itself.
void collect(GameObject& go, std::vector<GameObject*>& out) {
    if (!go.activeInHierarchy() || go.isDestroyed()) return;
    if (go.transform().isRect()) out.push_back(&go);
    for (auto* ch : go.transform().children())
        collect(ch->gameObject(), out);
}

}  // namespace

std::vector<GameObject*> UiSystem::drawOrder(World& world) {
    std::vector<Canvas*> canvases;
    for (auto* c : world.componentsOf<Canvas>()) {
        // nested canvases draw with their parent canvas
        bool nested = false;
        // Looks at all ancestors, not just the parent. A nested canvas is reached through its
        // outer one and would otherwise be listed twice.
        for (Transform* p = c->transform().parent(); p; p = p->parent())
            if (p->gameObject().getComponent<Canvas>()) nested = true;
        if (!nested) canvases.push_back(c);
    }
    // Stable, so canvases of equal sortingOrder keep the order the world gives them and the
    // topmost one does not change at random.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<GameObject*> out;
    for (auto* c : canvases)
        collect(c->gameObject(), out);
    return out;
}

GameObject* UiSystem::hitTest(World& world, Vector2 p) {
    auto order = drawOrder(world);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* go = *it;
        if (go->getComponent<Canvas>()) continue;
        if (!takesPointers(*go)) continue;
        if (go->transform().screenRect().contains(p)) return go;
    }
    return nullptr;
}

// Climbs from the hit object to the nearest handler as down does, but presses nothing: a hit on a
// button's label gives the button. An open dropdown's list is not considered here, though down
// looks at it first.
GameObject* UiSystem::pressTargetAt(World& world, Vector2 p) {
    GameObject* hit = hitTest(world, p);
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (handlerOf(t->gameObject())) return &t->gameObject();
    return nullptr;
}

void UiSystem::down(World& w, int id, Vector2 p) {
    // An open dropdown's list lies over everything else.
    for (auto* dd : w.componentsOf<Dropdown>()) {
        if (!dd->isExpanded() || !dd->isActiveAndEnabled()) continue;
        for (size_t i = 0; i < dd->options.size(); ++i)
            if (dd->optionRect(i).contains(p)) {
                // Hidden before the value is set, so code that runs on the change finds the list
                // already closed.
                dd->hide();
                dd->setValue(int(i));
                return;
            }
        // a tap on the header or outside closes the list, and does nothing else
        dd->hide();
        return;
    }
    GameObject* hit = hitTest(w, p);
    // Only a hit on the field's own object keeps the focus. A hit on a child of the field ends the
    // editing, and the press below can focus the field again.
    if (focused_ && (!hit || hit != &focused_->gameObject())) {
        InputField* f = focused_.get();
        // Cleared before the hook runs, so the field no longer counts as focused while its editing
        // ends.
        focused_.reset();
        if (f) w.runHook(*f, "onEndEdit", [&] { f->deactivateInputField(); });
    }
    if (!hit) return;
    PointerHandler* handler = nullptr;
    GameObject* owner = nullptr;
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        if ((handler = handlerOf(t->gameObject()))) {
            owner = &t->gameObject();
            break;
        }
    }
    if (!handler) return;
    // One finger holds an element: the last one that went down on it. An earlier finger still
    // resting there neither drags it nor releases it any more.
    for (auto it = presses_.begin(); it != presses_.end();)
        it = it->first != id && it->second.handler == handler ? presses_.erase(it) : std::next(it);
    // The handler is a bare pointer, so a Ref to its object is kept beside it; drag and up must
    // test that Ref before they touch the handler.
    presses_[id] = Press{Ref<GameObject>(owner), handler, p};
    // Here the event names the object that was hit, perhaps a child; drag and up name the
    // handler's object instead.
    PointerEvent e{id, p, p, hit};
    Component* comp = dynamic_cast<Component*>(handler);
    w.runHook(*comp, "onPointerDown", [&] { handler->onPointerDown(e); });
    if (auto* f = dynamic_cast<InputField*>(handler)) focused_ = Ref<InputField>(f);
}

void UiSystem::drag(World& w, int id, Vector2 p) {
    auto it = presses_.find(id);
    if (it == presses_.end() || !it->second.handlerObject) return;
    Component* comp = dynamic_cast<Component*>(it->second.handler);
    // A disabled or hidden element gets no drags, but its press stays recorded, so up can still
    // deliver the release.
    if (!comp || comp->isDestroyed() || !comp->isActiveAndEnabled()) return;
    PointerEvent e{id, p, it->second.pressPosition, it->second.handlerObject.get()};
    PointerHandler* h = it->second.handler;
    w.runHook(*comp, "onPointerDrag", [&] { h->onPointerDrag(e); });
}

void UiSystem::up(World& w, int id, Vector2 p) {
    auto it = presses_.find(id);
    if (it == presses_.end()) return;
    // Copied and erased before the hook, so the handler may change presses_ without pulling this
    // entry from under the call.
    Press press = it->second;
    presses_.erase(it);
    // The finger's release reaches the element it pressed even when that element was hidden
    // meanwhile, so that a control hidden under a finger lets go when the finger lifts.
    if (!press.handlerObject) return;
    Component* comp = dynamic_cast<Component*>(press.handler);
    if (!comp || comp->isDestroyed()) return;
    PointerEvent e{id, p, press.pressPosition, press.handlerObject.get()};
    w.runHook(*comp, "onPointerUp", [&] { press.handler->onPointerUp(e); });
}

Dialog* UiSystem::topDialog(World& world) {
    Dialog* top = nullptr;
    // Without any dialog the draw order need not be built at all.
    if (world.componentsOf<Dialog>().empty()) return nullptr;
    for (GameObject* go : drawOrder(world))
        if (auto* d = go->getComponent<Dialog>(); d && d->isActiveAndEnabled()) top = d;
    return top;
}

void UiSystem::processInput(World& w) {
    Input& in = w.input();
    // The d-pad and the arrows move the focus; A and Enter tap the focused control.
    bool typing = focused_ && focused_->isActiveAndEnabled();
    // Runs before the back key is read, so an open list gets Escape ahead of a dialog. A focus tap
    // spans two frames: update releases the last press before it looks for a new one.
    focus_.update(
        w, typing, [&](Vector2 p) { down(w, UiFocus::kPointer, p); },
        [&](Vector2 p) { up(w, UiFocus::kPointer, p); });
    // The back key closes the topmost dialog, and only that: it reaches no script until let go.
    if (in.keyDown(KeyCode::Escape))
        if (Dialog* d = topDialog(w)) {
            in.swallowKey(KeyCode::Escape);
            w.runHook(*d, "onBack", [&] { d->onBack.invoke(); });
        }
    for (const Touch& t : in.touches()) {
        switch (t.phase) {
            case TouchPhase::Began:
                down(w, t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
            // A resting finger is passed on as a drag too, so a held element hears from it every
            // frame.
            case TouchPhase::Stationary:
                drag(w, t.fingerId, t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                up(w, t.fingerId, t.position);
                break;
        }
    }
    // The mouse is one pointer with id -1.
    if (in.mouseButtonDown(0))
        down(w, -1, in.mousePosition());
    else if (in.mouseButton(0))
        drag(w, -1, in.mousePosition());
    // Not an else: a press and a release seen in the same frame are both delivered, in that order.
    if (in.mouseButtonUp(0)) up(w, -1, in.mousePosition());
    // Typing into the focused input field.
    if (InputField* f = focused_.get(); f && f->isActiveAndEnabled()) {
        if (!in.textInput().empty()) f->typeText(in.textInput());
        if (in.keyDown(KeyCode::Backspace)) f->backspace();
        // This Return does not also press the focused control, because `typing` was taken before
        // the focus update and keeps the keyboard's Enter from it.
        if (in.keyDown(KeyCode::Return)) {
            focused_.reset();
            w.runHook(*f, "onEndEdit", [&] { f->deactivateInputField(); });
        }
    } else if (focused_.isSet() && !focused_) {
        // The field is gone while the reference is still set. A field that is merely inactive
        // keeps the focus.
        focused_.reset();
    }
}

// ---- touch board ----

TouchBoard::Finger* TouchBoard::held(int id) {
    // latest_ holds indexes, not pointers, because fingers_ may move its elements as it grows. The
    // pointer returned here is good only until fingers_ next changes.
    auto it = latest_.find(id);
    return it == latest_.end() || fingers_[it->second].ended ? nullptr : &fingers_[it->second];
}

const TouchBoard::Finger* TouchBoard::held(int id) const {
    return const_cast<TouchBoard*>(this)->held(id);
}

void TouchBoard::down(int id, Vector2 p) {
    // A second down without an up only moves the finger. After an up, the same id gets a new
    // record behind the old one, and latest_ points to the new.
    if (Finger* f = held(id)) {
        f->pos = p;
        return;
    }
    latest_[id] = fingers_.size();
    fingers_.push_back(Finger{id, p, p});
}

void TouchBoard::move(int id, Vector2 p) {
    if (Finger* f = held(id)) f->pos = p;
}

void TouchBoard::up(int id) {
    // Only marked: the record stays until apply has reported the lift.
    if (Finger* f = held(id)) f->ended = true;
}

bool TouchBoard::isDown(int id) const {
    return held(id) != nullptr;
}

// Stays true after up until apply removes the record, whereas isDown turns false at once.
bool TouchBoard::has(int id) const {
    return latest_.count(id) > 0;
}

Vector2 TouchBoard::position(int id) const {
    auto it = latest_.find(id);
    return it == latest_.end() ? Vector2{} : fingers_[it->second].pos;
}

void TouchBoard::apply(Input& input) {
    auto& touches = input.mutableTouches();
    touches.clear();
    std::unordered_set<int> seen;  // the ids whose first press spoke this frame: the later ones wait
    for (auto& f : fingers_) {
        // One record per id and frame, the oldest first. Down, up, down of one finger between two
        // frames gives Began, then Ended in the next frame, then Began for the second press in the
        // third.
        if (!seen.insert(f.id).second) continue;
        // a press that went down and up since the last frame is down now and up the next time
        bool lifts = f.ended && !f.began;
        // Ids below 0 drive the mouse instead of adding a touch.
        if (f.id < 0) {
            input.setMousePosition(f.pos);
            input.setMouseButton(0, !lifts);
        } else {
            Touch t;
            t.fingerId = f.id;
            t.position = f.pos;
            t.deltaPosition = f.pos - f.last;
            t.phase = f.began ? TouchPhase::Began
                              : (lifts ? TouchPhase::Ended
                                       : (t.deltaPosition.sqrMagnitude() > 0 ? TouchPhase::Moved
                                                                             : TouchPhase::Stationary));
            touches.push_back(t);
        }
        // Only a record that was reported gets here, so the next delta counts from the last
        // position the UI was told.
        f.last = f.pos;
        f.gone = lifts;
        f.began = false;
    }
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.gone; }),
                   fingers_.end());
    // Erasing shifted the indexes, so the map is rebuilt. Later records overwrite earlier ones,
    // which leaves each id at its newest press.
    latest_.clear();
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        latest_[fingers_[i].id] = i;
}

Vector2 screenCentre(const GameObject& go) {
    return go.transform().screenRect().center();
}

namespace {
// Depth first in tree order, so the first match wins, not the topmost one on screen. Nothing below
// an inactive object is found.
GameObject* findIn(GameObject& go, const std::string& name) {
    if (!go.activeInHierarchy() || go.isDestroyed()) return nullptr;
    if (go.transform().isRect() && go.name() == name) return &go;
    for (auto* ch : go.transform().children())
        if (GameObject* found = findIn(ch->gameObject(), name)) return found;
    return nullptr;
}
}  // namespace

// Canvases are searched as the world lists them, without regard to sortingOrder; when names
// repeat, that order decides which object is returned.
GameObject* findActiveUiObject(World& world, const std::string& name) {
    // among the canvases' elements only: what it costs follows the UI, not the scene
    for (auto* c : world.componentsOf<Canvas>())
        if (GameObject* found = findIn(c->gameObject(), name)) return found;
    return nullptr;
}

// ---- registration ----

void UiSystem::registerTypes(TypeRegistry& t) {
    // A new UI component type needs its line here to be known to the registry.
    t.add<Canvas>();
    t.add<Text>();
    t.add<Image>();
    t.add<Button>();
    t.add<Slider>();
    t.add<Dropdown>();
    t.add<InputField>();
    t.add<Joystick>();
    t.add<FPSCounter>();
    t.add<Dialog>();
}

}  // namespace gloam
