// The object model of platform/object.h.
#include <algorithm>

#include "platform/gloam.h"
#include "platform/runtime.h"

namespace gloam {

// ---- GameObject ----

std::unique_ptr<GameObject> GameObject::make(Runtime& runtime, std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(runtime, std::move(name)));
}

// The object and its Transform share one block of memory: the Transform lies at transformOffset(),
// past the object's own fields, so room for both is reserved before either is constructed.
void* GameObject::operator new(std::size_t size) {
    (void)size;  // the object's own size, which the transform's place counts in
    return ::operator new(transformOffset() + sizeof(Transform));
}

void GameObject::operator delete(void* p) {
    ::operator delete(p);
}

// Builds the Transform in place in the tail of the block and passes it through attach() like any
// other component, so it comes first in components_. runtime_ is set in the initializer list,
// before attach() might need it.
GameObject::GameObject(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) {
    auto* t = new (static_cast<void*>(&transform())) Transform();
    attach(std::unique_ptr<Component>(t));
}

// Marks each component's lifetime record while the components still exist; components_ itself is
// released only after this body ends, so a holder of a record can tell that its component is gone.
GameObject::~GameObject() {
    // Children are owned by the runtime, not by their parent; nothing to do for them here.
    for (auto& c : components_)
        c->lifetime()->destroyed = true;
}

Services& GameObject::services() const {
    return *runtime_;
}

void GameObject::setTag(std::string t) {
    tag_ = std::move(t);
}

// The back pointers and the place, which counts up in order of attachment, are filled in before
// the runtime hears of the component. The raw pointer is taken first because the move leaves `c`
// empty.
void GameObject::attach(std::unique_ptr<Component> c) {
    c->go_ = this;
    c->tr_ = &transform();
    c->cs_.place = es_.components++;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // A component added to an object of the scene joins at once.
    if (es_.inScene) runtime_->componentAdded(*raw);
}

// Outside a scene only the object's own flag is stored. In a scene the runtime is told only when
// the effective state flips: switching an object on under an inactive parent changes nothing it
// needs to know. The report names this object alone, after its whole subtree has been refreshed.
void GameObject::changeActive(bool active) {
    if (isDestroyed()) return;
    activeSelf_ = active;
    if (!es_.inScene) return;
    Transform* p = transform().parent();
    bool before = activeInHierarchy_;
    refreshActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
    if (before != activeInHierarchy_) runtime_->activationChanged(*this);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    // Set before the loop, since the children take this value as their parent's state. Nothing is
    // reported to the runtime from here; that is left to the caller.
    activeInHierarchy_ = activeSelf_ && parentActive;
    for (auto* ch : transform().children())
        ch->gameObject().refreshActiveInHierarchy(activeInHierarchy_);
}

// ---- Behaviour ----

void Behaviour::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // A destroyed behaviour still keeps the new flag, but the runtime is not told of it.
    if (isDestroyed()) return;
    gameObject().runtime().enabledChanged(*this);
}

// ---- Transform ----

void Transform::touch() {
    // Counted on every change, even when the transform is already stale and invalidate() returns
    // at once, so that version() still shows the change.
    ++version_;
    invalidate();
}

// A transform whose world values are out of date has everything under it out of date too (a
// refresh works from the root down), so marking stops where it meets one already marked.
void Transform::invalidate() {
    if (cache_ & kStale) return;
    cache_ |= kStale;
    // `queued` keeps a transform that already waits with the runtime from being reported a second
    // time.
    if (watch_.watched && !watch_.queued) gameObject().runtime().transformMoved(*this);
    for (Transform* c : children_)
        c->invalidate();
}

// Rebuilds the cached world values, the parent's first. worldX_, worldY_ and worldZ_ are the local
// axes after scale and rotation, the columns of a matrix: with no rotation and a scale of (2, 1,
// 1), x is (2, 0, 0).
void Transform::refresh() const {
    const Transform* p = parent_;
    if (p) p->refreshWorld();
    const Vector3 x = localRotation_ * Vector3{localScale_.x, 0, 0};
    const Vector3 y = localRotation_ * Vector3{0, localScale_.y, 0};
    const Vector3 z = localRotation_ * Vector3{0, 0, localScale_.z};
    if (!p) {
        worldPosition_ = localPosition_;
        worldX_ = x;
        worldY_ = y;
        worldZ_ = z;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        // Carries a vector through the parent's axes without its position. Position and axes both
        // go through it, so a skew from a rotated child under an uneven scale is kept in the axes,
        // while worldScale_ is just the product component by component.
        auto linear = [p](Vector3 v) { return p->worldX_ * v.x + p->worldY_ * v.y + p->worldZ_ * v.z; };
        worldPosition_ = p->worldPosition_ + linear(localPosition_);
        worldX_ = linear(x);
        worldY_ = linear(y);
        worldZ_ = linear(z);
        worldRotation_ = p->worldRotation_ * localRotation_;
        worldScale_ = Vector3::scale(p->worldScale_, localScale_);
    }
    // Clears the stale bit alone; kOnCanvas lives in the same byte and must survive.
    cache_ &= static_cast<std::uint8_t>(~kStale);
}

// invalidate() stops at a transform that is already stale, so one that starts being watched in
// that state would never be reported by later changes. It is therefore reported here.
void Transform::setWatched(bool watched) {
    watch_.watched = watched;
    // a watched transform that is out of date has been told of, so the runtime hears of the next change
    if (watched && (cache_ & kStale) && !watch_.queued) gameObject().runtime().transformMoved(*this);
}

void Transform::setOnCanvas(bool onCanvas) {
    // A transform with a rect of its own stays on the canvas whatever its parent says. If the flag
    // does not change, the subtree already agrees with it and the walk ends.
    onCanvas = onCanvas || rect_;
    if (onCanvas == ((cache_ & kOnCanvas) != 0)) return;
    cache_ = static_cast<std::uint8_t>(onCanvas ? cache_ | kOnCanvas : cache_ & ~kOnCanvas);
    for (Transform* c : children_)
        c->setOnCanvas(onCanvas);
}

// The sum of this transform's counter and those of its ancestors, so a change anywhere above shows
// without visiting the children: 3 here, 5 in the parent and 1 in the root give 9.
std::uint64_t Transform::version() const {
    std::uint64_t v = version_;
    for (Transform* p = parent_; p; p = p->parent_)
        v += p->version_;
    return v;
}

void Transform::setLocalPosition(Vector3 p) {
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(Quaternion q) {
    localRotation_ = q;
    touch();
}
void Transform::setLocalScale(Vector3 s) {
    localScale_ = s;
    touch();
}

void Transform::setRotation(Quaternion q) {
    // Chosen so that the parent's world rotation times the local one gives `q` again; the order of
    // the product matters.
    localRotation_ = parent_ ? Quaternion::inverse(parent_->rotation()) * q : q;
    touch();
}

// A point through every transform from this one up, one at a time: what a UI element's children
// are placed by, since a canvas lays out the elements above them.
Vector3 Transform::chainPoint(Vector3 local) const {
    Vector3 p = local;
    // Each step scales, rotates and then offsets, which leaves the point in the parent's space for
    // the next one. With scale 2 and position 5 on x, a local x of 1 becomes 7.
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localPosition_ + t->localRotation_ * Vector3::scale(t->localScale_, p);
    return p;
}

Vector3 Transform::transformPoint(Vector3 local) const {
    // An element with a rect only shifts the point by its laid-out position; its rotation and
    // scale play no part. inverseTransformPoint() mirrors this.
    if (rect_) return position() + local;
    if (cache_ & kOnCanvas) return chainPoint(local);
    refreshWorld();
    return worldPosition_ + worldX_ * local.x + worldY_ * local.y + worldZ_ * local.z;
}

// Undoes the ancestors first by recursion, then this transform's offset, rotation and scale in
// that order: with position 5 and scale 2 on x, a world x of 7 gives 1.
Vector3 Transform::inverseTransformPoint(Vector3 world) const {
    if (rect_) return world - position();
    Vector3 local = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vector3 d = Quaternion::inverse(localRotation_) * (local - localPosition_);
    // An axis of zero scale has no inverse; it reads as 0 instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

namespace {
// The nearest canvas counts, beginning with the transform's own object; null when there is none up
// to the root.
const Canvas* canvasOf(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent())
        if (auto* c = p->gameObject().getComponent<Canvas>()) return c;
    return nullptr;
}
}  // namespace

float Canvas::scaleFactor() const {
    const Runtime& w = gameObject().runtime();
    Rect area = w.safeArea();
    float sw = area.width, sh = area.height;
    // An empty area or reference size gives 1, which also keeps the divisions and logarithms below
    // away from zero and negative values.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || sw <= 0 || sh <= 0) return 1.0f;
    float byWidth = sw / referenceResolution.x, byHeight = sh / referenceResolution.y;
    float s = 1.0f;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            // For a reference of 1000 by 500 and an area of 2000 by 1500 the ratios are 2 and 3:
            // Expand takes 2, so the whole reference fits, and Shrink takes 3.
            s = std::min(byWidth, byHeight);
            break;
        case ScreenMatchMode::Shrink:
            s = std::max(byWidth, byHeight);
            break;
        case ScreenMatchMode::MatchWidthOrHeight:
            // Blended as logarithms so that doubling and halving cancel out: ratios 2 and 0.5 at a
            // weight of 0.5 give 1, where a plain average would give 1.25.
            s = std::exp2(
                mathf::lerp(std::log2(byWidth), std::log2(byHeight), mathf::clamp01(matchWidthOrHeight)));
            break;
    }
    // Dots per inch over 25.4 is pixels per millimetre, so this raises the scale until a unit is
    // at least minimumUnitMm in size, and never lowers it: 0.2 mm at 254 dpi asks for 2 pixels.
    if (minimumUnitMm > 0 && w.screenDpi() > 0) s = std::max(s, minimumUnitMm * w.screenDpi() / 25.4f);
    return s;
}

float Transform::canvasScale() const {
    const Canvas* canvas = canvasOf(*this);
    return canvas ? canvas->scaleFactor() : 1.0f;
}

Rect Canvas::layoutRect() const {
    return gameObject().runtime().safeArea();
}

// The first call creates the rect and puts this transform and everything under it on the canvas,
// so asking for it is a lasting change. Code that only wants to know whether there is one tests
// rect_.
Transform::RectData& Transform::rect() {
    if (!rect_) {
        rect_ = std::make_unique<RectData>();
        setOnCanvas(true);
    }
    return *rect_;
}

void Transform::setAnchoredPosition(Vector2 p) {
    rect().anchoredPosition = p;
    touch();
}

Rect Transform::screenRect() const {
    const Runtime& w = gameObject().runtime();
    Rect screen{0, 0, float(w.screenWidth()), float(w.screenHeight())};
    // A canvas's own rect is the full screen, although its direct children are laid out in its
    // safe area.
    if (!rect_ || gameObject().getComponent<Canvas>()) return screen;
    // A canvas's elements stand in its safe area, but for a backdrop that covers the glass.
    const Canvas* parentCanvas = parent_ ? parent_->gameObject().getComponent<Canvas>() : nullptr;
    Rect pr = rect_->ignoreSafeArea ? screen
              : parentCanvas        ? parentCanvas->layoutRect()
              : parent_             ? parent_->screenRect()
                                    : screen;
    const Canvas* canvas = canvasOf(*this);
    float s = canvas ? canvas->scaleFactor() : 1.0f;
    const RectData& r = *rect_;
    // Anchors are fractions of the parent's rect; sizeDelta and anchoredPosition are canvas units,
    // scaled to pixels. In a 1000 by 500 parent at the origin, with anchors and pivot at 0.5,
    // sizeDelta (100, 40), anchoredPosition (10, 0) and scale 2, the size is 200 by 80, the pivot
    // lands on (520, 250) and the rect starts at (420, 210).
    Vector2 amin{pr.x + r.anchorMin.x * pr.width, pr.y + r.anchorMin.y * pr.height};
    Vector2 amax{pr.x + r.anchorMax.x * pr.width, pr.y + r.anchorMax.y * pr.height};
    Vector2 size{amax.x - amin.x + r.sizeDelta.x * s, amax.y - amin.y + r.sizeDelta.y * s};
    Vector2 ref{amin.x + (amax.x - amin.x) * r.pivot.x, amin.y + (amax.y - amin.y) * r.pivot.y};
    Vector2 pivotPx = ref + r.anchoredPosition * s;
    return {pivotPx.x - size.x * r.pivot.x, pivotPx.y - size.y * r.pivot.y, size.x, size.y};
}

Vector3 Transform::derivedPosition() const {
    if (rect_) {
        Rect rr = screenRect();
        return {rr.x + rr.width * rect_->pivot.x, rr.y + rr.height * rect_->pivot.y, 0};
    }
    // Without a rect, a transform gets kOnCanvas only through its parent, so parent_ is set here.
    if (cache_ & kOnCanvas) return parent_->transformPoint(localPosition_);
    refresh();
    return worldPosition_;
}

void Transform::setPosition(Vector3 p) {
    if (rect_ && !gameObject().getComponent<Canvas>()) {
        Vector3 cur = position();
        const Canvas* canvas = canvasOf(*this);
        float s = canvas ? canvas->scaleFactor() : 1.0f;
        if (s <= 0) s = 1;
        // The anchored position is in canvas units, so the pixel distance is divided by the scale:
        // 20 pixels at scale 2 add 10. The depth goes to localPosition_, as the layout has none.
        rect_->anchoredPosition += Vector2{(p.x - cur.x) / s, (p.y - cur.y) / s};
        localPosition_.z = p.z;
        touch();
        return;
    }
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // A target closer than about a millionth of a unit gives no usable direction, so the rotation
    // is left as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(dir, worldUp));
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    for (Transform* a = p; a; a = a->parent_)
        if (a == this) return;  // no cycles
    // World values derive from parent_, so they must be read before the link changes.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    setOnCanvas(p && (p->cache_ & kOnCanvas));
    // Elements with a rect keep their anchored values and are laid out afresh under the new
    // parent, even when the world position was asked to stay.
    if (worldPositionStays && !rect_) {
        localPosition_ = p ? p->inverseTransformPoint(wp) : wp;
        localRotation_ = p ? Quaternion::inverse(p->rotation()) * wr : wr;
        Vector3 ps = p ? p->lossyScale() : Vector3::one();
        // Where the parent's scale is zero, the world scale is kept as the local one, since no
        // local value could reproduce it.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    touch();
    GameObject& go = gameObject();
    if (go.engineState().inScene) {
        bool before = go.activeInHierarchy();
        // The new parent may be active where the old one was not, or the reverse. As in
        // changeActive(), the subtree is refreshed first and the runtime hears only of a flip.
        go.refreshActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
        if (before != go.activeInHierarchy()) go.runtime().activationChanged(go);
    }
}

// Goes down one child level per part of the path, taking the first child of that name: "a/b" is
// the child b of the child a. An empty path gives this transform, and a trailing slash is ignored.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto* c : cur->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// ---- Script ----

Clock& Script::time() const {
    return services().clock();
}
Input& Script::input() const {
    return services().input();
}
Log& Script::log() const {
    return services().log();
}
Prefs& Script::prefs() const {
    return services().prefs();
}
SceneFlow& Script::scenes() const {
    return services().scenes();
}
SystemServices& Script::system() const {
    return services().system();
}
AudioService& Script::audio() const {
    return services().audio();
}
Physics& Script::physics() const {
    return services().physics();
}
AdClient& Script::ads() const {
    return services().ads();
}
Camera* Script::mainCamera() const {
    return services().mainCamera();
}

SequenceId Script::startSequence(Sequence seq, const char* name) {
    // The script passes itself along here and in the stop calls below, so the runtime knows whose
    // sequences are meant.
    return gameObject().runtime().startSequence(*this, std::move(seq), name);
}
void Script::stopSequence(SequenceId id) {
    gameObject().runtime().stopSequence(*this, id);
}
void Script::stopSequences(const char* name) {
    gameObject().runtime().stopSequences(*this, name);
}
void Script::stopAllSequences() {
    gameObject().runtime().stopAllSequences(*this);
}

GameObject* Script::find(std::string_view name) const {
    return gameObject().runtime().find(name);
}
GameObject* Script::findWithTag(std::string_view tag) const {
    auto all = gameObject().runtime().findAllWithTag(tag);
    // With several matches, the first in the runtime's list is taken.
    return all.empty() ? nullptr : all.front();
}
std::vector<GameObject*> Script::findAllWithTag(std::string_view tag) const {
    return gameObject().runtime().findAllWithTag(tag);
}
void Script::destroy(GameObject& obj) const {
    gameObject().runtime().destroy(obj);
}
void Script::destroy(Component& c) const {
    gameObject().runtime().destroy(c);
}

// ---- physics helpers that need no simulation ----

Rigidbody* Collider::attachedRigidbody() const {
    // The search begins at the collider's own object and climbs, so the nearest body wins; null
    // means that neither the object nor an ancestor has one.
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().getComponent<Rigidbody>()) return rb;
    return nullptr;
}

}  // namespace gloam
