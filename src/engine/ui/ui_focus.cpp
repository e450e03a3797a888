#include "engine/ui/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/ui/ui_system.h"

namespace gloam {

namespace {

Canvas* rootCanvas(GameObject& go) {
    Canvas* top = nullptr;
    for (Transform* t = &go.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) top = c;
    return top;
}

// The gap between two intervals: 0 when they share more than a pixel (rows that only touch do not).
float gap(float a0, float a1, float b0, float b1) {
    if (std::min(a1, b1) - std::max(a0, b0) > 1.0f) return 0;
    return std::max(1.0f, std::max(b0 - a1, a0 - b1));
}

Dropdown* openList(World& world) {
    for (auto* dd : world.componentsOf<Dropdown>())
        if (dd->isExpanded() && dd->isActiveAndEnabled()) return dd;
    return nullptr;
}

}  // namespace

std::vector<GameObject*> UiFocus::candidates(World& world) {
    // the HUD (a canvas with the on-screen joystick) is played with the sticks and buttons
    std::set<Canvas*> huds;
    for (auto* js : world.componentsOf<Joystick>(false))
        if (Canvas* c = rootCanvas(js->gameObject())) huds.insert(c);
    Rect screen{0, 0, float(world.screenWidth()), float(world.screenHeight())};
    std::vector<GameObject*> out;
    for (GameObject* go : UiSystem::drawOrder(world)) {
        auto* s = go->getComponent<Selectable>();
        if (!s || !s->interactable || !s->isActiveAndEnabled()) continue;
        if (huds.count(rootCanvas(*go))) continue;
        Rect r = go->transform().screenRect();
        Vector2 c = r.center();
        if (r.width <= 0 || r.height <= 0 || !screen.contains(c)) continue;
        // what a tap at its middle would press: a control under a dialog's backdrop is not one
        if (UiSystem::pressTargetAt(world, c) != go) continue;
        out.push_back(go);
    }
    return out;
}

int UiFocus::nearestRect(const Rect& from, Direction d, const std::vector<Rect>& among, int self) {
    bool horizontal = d == Direction::Left || d == Direction::Right;
    float sign = d == Direction::Right || d == Direction::Up ? 1.0f : -1.0f;
    Vector2 c = from.center();
    // Those in the same row (or column) come first, then those within 45 degrees of the way,
    // then any that way at all; the nearest of the first kind there is.
    int best = -1;
    int bestTier = 3;
    float bestScore = 0;
    for (int i = 0; i < int(among.size()); ++i) {
        if (i == self) continue;
        const Rect& r = among[size_t(i)];
        Vector2 delta = r.center() - c;
        float along = sign * (horizontal ? delta.x : delta.y);
        if (along <= 1.0f) continue;
        float off = horizontal ? gap(from.y, from.y + from.height, r.y, r.y + r.height)
                               : gap(from.x, from.x + from.width, r.x, r.x + r.width);
        float across = std::fabs(horizontal ? delta.y : delta.x);
        int tier = off == 0 ? 0 : (across <= along ? 1 : 2);
        float score = tier == 0 ? along : along + float(tier) * across;
        if (tier < bestTier || (tier == bestTier && score < bestScore)) {
            best = i;
            bestTier = tier;
            bestScore = score;
        }
    }
    return best;
}

GameObject* UiFocus::nearest(const Rect& from, Direction d, const std::vector<GameObject*>& among,
                             const GameObject* self) {
    std::vector<Rect> rects;
    int me = -1;
    for (size_t i = 0; i < among.size(); ++i) {
        rects.push_back(among[i]->transform().screenRect());
        if (among[i] == self) me = int(i);
    }
    int i = nearestRect(from, d, rects, me);
    return i < 0 ? nullptr : among[size_t(i)];
}

GameObject* UiFocus::first(const std::vector<GameObject*>& among) {
    GameObject* best = nullptr;
    Rect b;
    for (GameObject* go : among) {
        Rect r = go->transform().screenRect();
        float top = r.y + r.height, bestTop = b.y + b.height;
        if (!best || top > bestTop + 0.5f || (std::fabs(top - bestTop) <= 0.5f && r.x < b.x)) {
            best = go;
            b = r;
        }
    }
    return best;
}

GameObject* UiFocus::overlay(World& world) {
    if (GameObject* o = overlay_.get()) return o;
    GameObject& root = world.createObject("FocusOverlay");
    root.addComponent<Canvas>().sortingOrder = UiModule::kOverListsOrder + 1000;
    auto& r = root.transform().rect();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    world.introduce({&root});
    overlay_ = Ref<GameObject>(&root);
    return &root;
}

Rect UiFocus::frameRect(World& world, const Rect& control, float canvasScale) {
    float reach = kReach * canvasScale;
    float x0 = std::max(0.0f, control.x - reach), y0 = std::max(0.0f, control.y - reach);
    float x1 = std::min(float(world.screenWidth()), control.x + control.width + reach);
    float y1 = std::min(float(world.screenHeight()), control.y + control.height + reach);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void UiFocus::step(World& world, bool typing, Vector2& pressAt, bool& pressNow) {
    Input& in = world.input();
    // a finger or the mouse: the player went back to the glass, and the frame goes
    bool touched = in.mouseButtonDown(0);
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began && t.fingerId < kDeviceFingers) touched = true;
    if (touched) shown_ = false;

    auto wentDown = [&](KeyCode k, PadButton b) { return (!typing && in.keyDown(k)) || in.padButtonDown(b); };
    bool dir[4] = {wentDown(KeyCode::UpArrow, PadButton::DpadUp),
                   wentDown(KeyCode::DownArrow, PadButton::DpadDown),
                   wentDown(KeyCode::LeftArrow, PadButton::DpadLeft),
                   wentDown(KeyCode::RightArrow, PadButton::DpadRight)};
    bool confirm = wentDown(KeyCode::Return, PadButton::A);
    bool back = in.keyDown(KeyCode::Escape);
    bool any = dir[0] || dir[1] || dir[2] || dir[3] || confirm;

    // an open list: up and down go through its options, confirm picks one, back closes it
    if (Dropdown* dd = openList(world)) {
        if (list_.get() != &dd->gameObject()) {
            list_ = Ref<GameObject>(&dd->gameObject());
            listIndex_ = dd->value();
        }
        if (any) shown_ = true;
        int n = int(dd->options.size());
        listIndex_ = std::clamp(listIndex_, 0, std::max(0, n - 1));
        // the options stand in columns: up and down go through them in order, left and right
        // to the nearest option in the next column
        if (dir[int(Direction::Up)]) listIndex_ = std::max(0, listIndex_ - 1);
        if (dir[int(Direction::Down)]) listIndex_ = std::min(n - 1, listIndex_ + 1);
        for (Direction d : {Direction::Left, Direction::Right}) {
            if (!dir[int(d)] || n == 0) continue;
            std::vector<Rect> rects;
            for (int i = 0; i < n; ++i)
                rects.push_back(dd->optionRect(size_t(i)));
            int next = nearestRect(rects[size_t(listIndex_)], d, rects, listIndex_);
            if (next >= 0) listIndex_ = next;
        }
        if (back) {
            in.swallowKey(KeyCode::Escape);
            dd->hide();
        } else if (confirm && n > 0) {
            dd->hide();
            dd->setValue(listIndex_);
        }
        if (dd->isExpanded() && shown_ && n > 0) {
            Rect r = dd->optionRect(size_t(listIndex_));
            place(world, &dd->gameObject(), &r);
        } else {
            place(world, shown_ ? focus_.get() : nullptr, nullptr);
        }
        return;
    }
    list_.reset();

    auto all = candidates(world);
    GameObject* f = focus_.get();
    bool valid = f && std::find(all.begin(), all.end(), f) != all.end();
    if (!valid) {
        // what was focused left the screen: the first control of what stands there now
        focus_.reset();
        f = nullptr;
        if ((shown_ || any) && !all.empty()) {
            f = first(all);
            focus_ = Ref<GameObject>(f);
            if (any) shown_ = true;
            any = false;  // the key that brought the frame back moves nothing
        }
    } else if (any && !shown_) {
        shown_ = true;  // the frame comes back where it was, and the key moves nothing
        any = false;
    }
    if (f && any) {
        auto* slider = f->getComponent<Slider>();
        for (int k = 0; k < 4; ++k) {
            if (!dir[k]) continue;
            auto d = Direction(k);
            if (slider && (d == Direction::Left || d == Direction::Right)) {
                float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 20.0f;
                slider->setValue(slider->value() + (d == Direction::Right ? step : -step));
                continue;
            }
            if (GameObject* next = nearest(f->transform().screenRect(), d, all, f)) {
                f = next;
                focus_ = Ref<GameObject>(f);
            }
        }
        if (confirm && !slider) {
            pressAt = screenCentre(*f);
            pressNow = true;
        }
    }
    place(world, shown_ ? f : nullptr, nullptr);
}

void UiFocus::place(World& world, GameObject* around, const Rect* screen) {
    GameObject* frame = frame_.get();
    if (!around) {
        if (frame) frame->setActive(false);
        return;
    }
    if (!frame) {
        // four pale edges a little outside the control, drawn over it and taking no touch
        GameObject& root = world.createObject("FocusFrame", &around->transform());
        root.transform().rect();
        // each edge lies along the inside of the frame's rectangle, outside the control's
        static const struct {
            const char* name;
            Vector2 amin, amax, pivot, size;
        } kEdges[] = {{"FocusTop", {0, 1}, {1, 1}, {0.5f, 1}, {0, kEdge}},
                      {"FocusBottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, kEdge}},
                      {"FocusLeft", {0, 0}, {0, 1}, {0, 0.5f}, {kEdge, 0}},
                      {"FocusRight", {1, 0}, {1, 1}, {1, 0.5f}, {kEdge, 0}}};
        for (auto& e : kEdges) {
            GameObject& edge = world.createObject(e.name, &root.transform());
            auto& r = edge.transform().rect();
            r.anchorMin = e.amin;
            r.anchorMax = e.amax;
            r.pivot = e.pivot;
            r.sizeDelta = e.size;
            Image& img = edge.addComponent<Image>();
            img.color = {0.95f, 0.93f, 0.82f, 0.9f};
            img.raycastTarget = false;
        }
        world.introduce({&root});
        frame = &root;
        frame_ = Ref<GameObject>(frame);
    }
    // over a control, the frame is the last of its children: drawn over it and over its label;
    // over an open list's option, it stands in a canvas of its own drawn over the list
    GameObject* parent = screen ? overlay(world) : around;
    if (frame->transform().parent() != &parent->transform())
        frame->transform().setParent(&parent->transform(), false);
    frame->setActive(true);
    // the frame stands just outside the control (or the option of an open list), and inside the
    // screen where the control fills it
    Rect ring = frameRect(world, screen ? *screen : around->transform().screenRect(),
                          around->transform().canvasScale());
    auto& r = frame->transform().rect();
    r.ignoreSafeArea = parent != around;
    r.anchorMin = r.anchorMax = {0.5f, 0.5f};
    r.pivot = {0.5f, 0.5f};
    float s = frame->transform().canvasScale();
    if (s <= 0) s = 1;
    Rect under = r.ignoreSafeArea ? Rect{0, 0, float(world.screenWidth()), float(world.screenHeight())}
                                  : around->transform().screenRect();
    r.sizeDelta = Vector2{ring.width / s, ring.height / s};
    frame->transform().setAnchoredPosition((ring.center() - under.center()) * (1.0f / s));
    // the edges as thick as the control's canvas makes them, in whichever canvas they stand
    float aroundScale = around->transform().canvasScale();
    float edge = kEdge * (aroundScale > 0 ? aroundScale : 1.0f) / s;
    for (Transform* t : frame->transform().children()) {
        auto& er = t->rect();
        bool horizontal = er.anchorMin.y == er.anchorMax.y;
        er.sizeDelta = horizontal ? Vector2{0, edge} : Vector2{edge, 0};
        t->setAnchoredPosition({0, 0});
    }
}

}  // namespace gloam
