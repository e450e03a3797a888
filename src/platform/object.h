// Scene objects, transforms, components and scripts.
//
// A scene object has a name, a tag, its own active flag, a parent and children (through its
// transform) and components. "Active in the scene" means it and all its parents are active.
// Behaviours (scripts, renderers, colliders, effects, listener, animator) also have an enabled flag.
//
// Hooks of a script: awake (creation, when the object is first active in the scene), start (once,
// before its first per-frame step; for a scene load, every start runs before any per-frame step),
// update (per frame), fixedUpdate (per physics step), trigger enter and exit, controller-collider
// hit, and pointer down and up for scripts that are PointerHandlers on UI elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/sequence.h"

namespace gloam {

class Runtime;  // what the objects live in (platform/runtime.h)
class Services;
class Clock;
class Input;
class Log;
class Prefs;
class SceneFlow;
class SystemServices;
class AudioService;
class Physics;
class AdClient;
class Camera;
class Transform;
class Component;
class Collider;
struct ControllerColliderHit;
struct PointerEvent;

class GameObject final : public Object {
  public:
    // An object and its transform are made as one piece of memory, the transform right after the
    // object, so that reaching an object's transform reads no pointer.
    static std::unique_ptr<GameObject> make(Runtime& runtime, std::string name);
    ~GameObject() override;
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool compareTag(std::string_view t) const { return tag_ == t; }

    // Own flag and the flag of the object together with all its parents.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active) {
        // a frame's proximity checks set their prompts every frame, mostly to what they were
        if (active != activeSelf_) changeActive(active);
    }

    Transform& transform() const;
    Runtime& runtime() const { return *runtime_; }
    Services& services() const;

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds a component of type T (engine and tests; scripts get theirs from scene data).
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    void attach(std::unique_ptr<Component> c);

    // Engine bookkeeping.
    struct EngineState {
        bool awoken = false;           // creation hooks ran
        bool pendingAwake = false;     // loaded while inactive: awake on first activation
        bool inScene = false;          // part of the world (not a prefab being built)
        bool listedActive = false;     // its components stand in the runtime's lists of active ones
        std::uint64_t order = 0;       // its place in the scene's order (given when it joins)
        std::uint32_t components = 0;  // components attached so far, for their order on the object
        std::string id;                // the scene file's id
    };
    EngineState& engineState() { return es_; }
    const EngineState& engineState() const { return es_; }
    void refreshActiveInHierarchy(bool parentActive);  // engine: propagates activation

  private:
    GameObject(Runtime& runtime, std::string name);
    void changeActive(bool active);
    // Where the transform lies from the object's start.
    static constexpr std::size_t transformOffset();
    // What a frame's scripts read of other objects (whether they are active) comes first, in the
    // object's first cache line.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    Runtime* runtime_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
    EngineState es_;
};

constexpr std::size_t GameObject::transformOffset() {
    return (sizeof(GameObject) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
           alignof(std::max_align_t);
}

inline Transform& GameObject::transform() const {
    auto* at = reinterpret_cast<char*>(const_cast<GameObject*>(this)) + transformOffset();
    return *std::launder(reinterpret_cast<Transform*>(at));
}

class Component : public Object {
  public:
    ~Component() override = default;

    GameObject& gameObject() const { return *go_; }
    Transform& transform() const { return *tr_; }
    const std::string& name() const { return go_->name(); }
    bool compareTag(std::string_view t) const { return go_->compareTag(t); }
    template <class T>
    T* getComponent() const {
        return go_->getComponent<T>();
    }
    Services& services() const { return go_->services(); }

    // The type name used by scene files ("Key", "CharacterController", ...).
    virtual const char* typeName() const = 0;

    // Whether the component takes part in the scene: its object is active in the scene and, for a
    // behaviour, it is enabled.
    virtual bool isActiveAndEnabled() const { return go_ && go_->activeInHierarchy(); }

    // Engine notifications, called when isActiveAndEnabled() changes and when destroyed.
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    struct EngineState {
        bool effectiveOn = false;  // last isActiveAndEnabled() reported
        std::uint32_t place = 0;   // the order of its attaching among its object's components
    };
    EngineState& componentState() { return cs_; }

  private:
    friend class GameObject;
    GameObject* go_ = nullptr;
    Transform* tr_ = nullptr;
    EngineState cs_;
};

class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const override { return enabled_ && Component::isActiveAndEnabled(); }

  private:
    bool enabled_ = true;
};

class Transform final : public Component {
  public:
    // A transform lives in its object's memory (GameObject::make): it is made there and never freed
    // on its own.
    static void* operator new(std::size_t, void* where) { return where; }
    static void operator delete(void*) {}
    static void operator delete(void*, void*) {}

    static constexpr const char* kTypeName = "Transform";
    const char* typeName() const override { return kTypeName; }
    static void reflect(Fields<Transform>&) {}

    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }

    // World values, derived through the parents. For UI elements the world position is the pivot's
    // place on the screen in pixels (origin bottom left). They are kept from one change to the next:
    // a change to a transform marks it and everything under it, and the next read works them out
    // once, so a child's position costs what a root's does.
    Vector3 position() const {
        if (cache_ == 0) return worldPosition_;  // up to date, and not laid out on a canvas
        return derivedPosition();
    }
    void setPosition(Vector3 p);
    Quaternion rotation() const {
        refreshWorld();
        return worldRotation_;
    }
    void setRotation(Quaternion q);
    Vector3 lossyScale() const {
        refreshWorld();
        return worldScale_;
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 transformPoint(Vector3 local) const;
    Vector3 inverseTransformPoint(Vector3 world) const;

    // Turns the object so that its forward points at `target`.
    void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());
    void lookAt(const Transform& target) { lookAt(target.position()); }
    void translate(Vector3 worldDelta) { setPosition(position() + worldDelta); }

    Transform* parent() const { return parent_; }
    void setParent(Transform* p, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform& child(size_t i) const { return *children_[i]; }
    const std::vector<Transform*>& children() const { return children_; }
    // A descendant by a path of names separated by '/', or null.
    Transform* find(std::string_view path) const;

    // UI layout (set when the object is a UI element under a canvas).
    struct RectData {
        Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
        Vector2 pivot{0.5f, 0.5f};
        Vector2 anchoredPosition{0, 0};
        Vector2 sizeDelta{100, 100};
        // Laid out on the whole screen rather than in its parent (or its canvas's safe area): a
        // backdrop that dims the glass round a notch too. Never a control.
        bool ignoreSafeArea = false;
    };
    bool isRect() const { return rect_ != nullptr; }
    RectData& rect();  // makes the object a UI element when it was not one
    void setAnchoredPosition(Vector2 p);
    // The element's rectangle on the screen in pixels (origin bottom left).
    Rect screenRect() const;
    // Pixels per reference unit of the canvas the element is in (1 outside every canvas).
    float canvasScale() const;

    // Counts every change to this transform or a parent's, for the engine's change tracking.
    std::uint64_t version() const;

    // Engine: a watched transform tells its runtime when its world values change
    // (Runtime::transformMoved), once until the runtime has taken the news (`queued`).
    struct Watch {
        bool watched = false;
        bool queued = false;
    };
    void setWatched(bool watched);
    Watch& watch() { return watch_; }
    // Engine: where what position() reads lies in memory, for loops that fetch it ahead.
    const void* positionData() const { return &cache_; }
    // Engine: works out the world values now if a change left them out of date.
    void refreshWorld() const {
        if (cache_ & kStale) refresh();
    }

  private:
    enum : std::uint8_t { kStale = 1, kOnCanvas = 2 };
    void touch();
    void invalidate();
    void refresh() const;
    void setOnCanvas(bool onCanvas);
    Vector3 derivedPosition() const;
    Vector3 chainPoint(Vector3 local) const;
    // What position() reads first sits together.
    mutable std::uint8_t cache_ = kStale;  // kStale: the world values below are out of date;
                                           // kOnCanvas: a UI element or under one (laid out, not kept)
    mutable Vector3 worldPosition_{};
    Transform* parent_ = nullptr;
    std::unique_ptr<RectData> rect_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    // The world axes (the local unit axes, rotated and scaled into the world) and rotation and scale.
    mutable Vector3 worldX_{1, 0, 0}, worldY_{0, 1, 0}, worldZ_{0, 0, 1};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
    std::uint64_t version_ = 1;
    Watch watch_;
    std::vector<Transform*> children_;
};

// A script: one small class of the game. Public fields are scene-configured or read by other
// scripts; hooks are overridden as needed.
class Script : public Behaviour {
  public:
    virtual void awake() {}
    virtual void start() {}
    // The defaults mark themselves, so that the engine stops calling a step a script does not have.
    virtual void update() { ss_.noUpdate = true; }
    virtual void lateUpdate() { ss_.noLateUpdate = true; }
    virtual void fixedUpdate() { ss_.noFixedUpdate = true; }
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    virtual void onTriggerExit(Collider& other) { (void)other; }
    virtual void onControllerColliderHit(const ControllerColliderHit& hit) { (void)hit; }

    // Services.
    Clock& time() const;
    Input& input() const;
    Log& log() const;
    Prefs& prefs() const;
    SceneFlow& scenes() const;
    SystemServices& system() const;
    AudioService& audio() const;
    Physics& physics() const;
    AdClient& ads() const;
    Camera* mainCamera() const;

    // Timed sequences owned by this script.
    SequenceId startSequence(Sequence seq, const char* name = "");
    void stopSequence(SequenceId id);
    void stopSequences(const char* name);  // every running sequence started under that name
    void stopAllSequences();

    // Scene queries.
    GameObject* find(std::string_view name) const;                        // among the active objects
    GameObject* findWithTag(std::string_view tag) const;                  // the first active one
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;  // active ones, in scene order
    void destroy(GameObject& obj) const;                                  // at the end of the frame
    void destroy(Component& c) const;

    struct ScriptState {
        bool awoken = false;
        bool started = false;
        std::uint64_t order = 0;  // stable order of per-frame steps
        bool noUpdate = false, noLateUpdate = false, noFixedUpdate = false;
    };
    ScriptState& scriptState() { return ss_; }

  private:
    ScriptState ss_;
};

// The event of a pointer (finger or mouse) on a UI element.
struct PointerEvent {
    int pointerId = 0;  // finger id for a touch (0 for the first finger), negative for the mouse
    Vector2 position;   // screen pixels, origin bottom left
    Vector2 pressPosition;
    GameObject* target = nullptr;  // the element that was hit
};

// Implemented by scripts and components that take pointer events on their UI element.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
    virtual void onPointerUp(const PointerEvent& e) = 0;
    virtual void onPointerDrag(const PointerEvent& e) { (void)e; }
};

// Reference types for the reflection table.
template <>
struct TypeOf<Ref<GameObject>> {
    static const TypeDesc& get() {
        static const TypeDesc d{ValueKind::ObjectRef, "GameObject", nullptr, [](const void* f) {
                                    return static_cast<const Ref<GameObject>*>(f)->isSet();
                                }};
        return d;
    }
};

template <class C>
requires std::is_base_of_v<Component, C>
struct TypeOf<Ref<C>> {
    static const TypeDesc& get() {
        static const TypeDesc d = [] {
            TypeDesc t;
            t.kind = ValueKind::ComponentRef;
            t.name = C::kTypeName;
            t.bindRef = [](void* f, GameObject* go) {
                C* c = go ? go->getComponent<C>() : nullptr;
                if (!c) return false;
                *static_cast<Ref<C>*>(f) = Ref<C>(c);
                return true;
            };
            t.refIsSet = [](const void* f) { return static_cast<const Ref<C>*>(f)->isSet(); };
            t.refTarget = [](const void* f) -> Component* { return static_cast<const Ref<C>*>(f)->get(); };
            return t;
        }();
        return d;
    }
};

}  // namespace gloam

// Declares the scene-file type name of a component or script.
#define GLOAM_COMPONENT(Type)                       \
  public:                                           \
    static constexpr const char* kTypeName = #Type; \
    const char* typeName() const override {         \
        return kTypeName;                           \
    }
