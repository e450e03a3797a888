// The runtime: the open scene's objects, the hooks and their order, time, timed sequences and the
// services the scripts reach.
//
// A frame (World::tick, then rendering by the app, then World::endFrame):
//   1. physics steps (0..n of 0.02 s scaled time): fixedUpdate of every script, the simulation,
//      trigger events, then sequences waiting for the physics step;
//   2. input and UI events;
//   3. update of every active and enabled script in a stable order;
//   4. timed sequences; 5. lateUpdate; 6. animation;
//   (rendering)
//   7. end of frame: destroyed objects leave, the store commits, a requested scene change happens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "platform/animation.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace gloam {

class World;

// ---- engine modules, each implemented by its service folder ----

class PhysicsModule : public Physics {
  public:
    // One fixed step of the simulation; dispatches trigger enter and exit through
    // World::dispatchTrigger.
    virtual void step(float dt) = 0;
    // Registers the engine's physics component types (colliders, capsule, rigid body).
    virtual void registerTypes(TypeRegistry& types) = 0;
};

class AudioModule : public AudioService {
  public:
    // Once a frame: follows the listener and silences everything while no listener is on.
    virtual void update(World& world) = 0;
    // Registers AudioSource (made by this backend) and AudioListener, and the clip provider.
    virtual void registerTypes(TypeRegistry& types, Assets& assets) = 0;
};

class UiModule {
  public:
    // Canvases of this sorting order and above are drawn over an open dropdown's list too (the
    // menus' focus frame, while it points into the list).
    static constexpr int kOverListsOrder = 30000;

    virtual ~UiModule() = default;
    // Turns this frame's touches and pointer state into UI events (pointer down, up, drag).
    virtual void processInput(World& world) = 0;
    virtual void registerTypes(TypeRegistry& types) = 0;
};

class SceneModule : public SceneFlow {
  public:
    // Per frame, before the end of the frame: async loading work.
    virtual void tick(World& world) = 0;
    // At the end of the frame: a requested scene change happens.
    virtual void endOfFrame(World& world) = 0;
};

class StoreModule : public Prefs {
  public:
    // At the end of every frame in which something changed: the changes reach the disk together.
    virtual void commitFrame() = 0;
    // Between frames: where the platform has no thread for the writer, its step runs here.
    virtual void betweenFrames() {}
    // Frames with changes that have reached the disk so far (it grows as the writer writes).
    virtual std::uint64_t framesOnDisk() const = 0;
    // Everything reaches the disk now (quit, signals, the app going to the background).
    virtual void flush() = 0;
};

class MemoryLog : public Log {
  public:
    void info(const std::string& line) override;
    void error(const std::string& line) override;
    void trace(const std::string& line) override;
    const std::vector<std::string>& infoLines() const { return info_; }
    const std::vector<std::string>& errorLines() const { return errors_; }
    void clear() {
        info_.clear();
        errors_.clear();
    }
    void setEcho(bool echo) { echo_ = echo; }
    // Lines kept in memory at most (the oldest go first).
    void setKeep(size_t n) { keep_ = n; }

  private:
    void keep(std::vector<std::string>& lines, const std::string& line) const;
    std::vector<std::string> info_, errors_;
    bool echo_ = false;
    size_t keep_ = 100000;
};

class World final : public Runtime {
  public:
    World();
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- services ----
    Clock& clock() override { return clock_; }
    Input& input() override { return input_; }
    Physics& physics() override;
    Prefs& prefs() override;
    SceneFlow& scenes() override;
    SystemServices& system() override;
    AudioService& audio() override;
    Log& log() override { return log_; }
    AdClient& ads() override;
    Camera* mainCamera() override;

    MemoryLog& memoryLog() { return log_; }
    TypeRegistry& types() { return types_; }
    Assets& assets() { return assets_; }

    // ---- modules; the app wires them before the first scene ----
    void setPhysics(std::unique_ptr<PhysicsModule> m);
    void setAudio(std::unique_ptr<AudioModule> m);
    void setUi(std::unique_ptr<UiModule> m);
    void setScenes(std::unique_ptr<SceneModule> m);
    void setStore(std::unique_ptr<StoreModule> m);
    void setSystem(std::unique_ptr<SystemServices> m);
    void setAds(std::unique_ptr<AdClient> m);
    PhysicsModule* physicsModule() { return physics_.get(); }
    AudioModule* audioModule() { return audio_.get(); }
    StoreModule* storeModule() { return store_.get(); }
    SceneModule* sceneModule() { return scenes_.get(); }

    // ---- objects ----
    // Makes an object that is not yet part of the scene (a scene or prefab being built).
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // Brings built objects into the scene: creation hooks of the active ones (objects loaded
    // inactive wait for their first activation), then every start-up hook, in scene order.
    void introduce(const std::vector<GameObject*>& roots);
    // Destroys at the end of the frame.
    void destroy(GameObject& obj) override;
    void destroy(Component& c) override;
    // Unloads every object of the scene now: sequences end, the memory goes, handles read as gone.
    // Objects being built for the next scene (not yet introduced) stay.
    void unloadAll();
    // Frees built objects that never joined the scene (a load that failed validation).
    void discard(const std::vector<GameObject*>& roots);

    GameObject* find(std::string_view name) const override;  // among the active objects
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const override;
    // Every object of the scene, in scene order (parents before children).
    std::vector<GameObject*> objects() const;
    size_t objectCount() const { return owned_.size(); }
    // The components of type T (a base such as Collider will do) of the scene's objects, in scene
    // order (objects as they joined, parents before children, then each object's components in the
    // order they were added): those of objects active in the scene, or with `onlyActive` false of
    // every object. Kept as objects come, go, activate and deactivate, so that asking costs what the
    // answer holds, not what the scene holds.
    template <class T>
    std::vector<T*> componentsOf(bool onlyActive = true) const {
        const ComponentList& l = componentList(componentSlot<T>(), &castComponent<T>);
        const auto& from = onlyActive ? l.active : l.all;
        std::vector<T*> out;
        out.reserve(from.size());
        for (const ListedComponent& e : from)
            out.push_back(static_cast<T*>(e.as));
        return out;
    }

    // The watched transforms whose world values changed since the last call, each once, with their
    // world values worked out (the physics follows its colliders' transforms through this).
    void takeMovedTransforms(std::vector<Transform*>& out);

    // ---- the frame ----
    void tick(float realDt);
    void endFrame();
    // tick + endFrame, for runs with no rendering.
    void frame(float realDt) {
        tick(realDt);
        endFrame();
    }
    long long frameIndex() const { return clock_.frameCount(); }

    // ---- engine hooks ----
    // Called by GameObject::setActive and parenting: activation changed below `obj`.
    void activationChanged(GameObject& obj) override;
    // Called by GameObject::attach for a component added to an object of the scene.
    void componentAdded(Component& c) override;
    // Called by Behaviour::setEnabled.
    void enabledChanged(Component& c) override;
    // Called by a watched transform.
    void transformMoved(Transform& t) override;
    void dispatchTrigger(Collider& volume, Collider& other, bool enter);
    void dispatchControllerHit(GameObject& mover, const ControllerColliderHit& hit);
    // Runs a hook of a script, reporting anything it throws to the error log.
    template <class F>
    void runHook(Component& c, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            reportHookError(c, hook, e.what());
        } catch (...) {
            reportHookError(c, hook, "unknown error");
        }
    }
    void reportHookError(Component& c, const char* hook, const char* what);

    // Timed sequences.
    SequenceId startSequence(Script& owner, Sequence seq, const char* name) override;
    void stopSequence(Script& owner, SequenceId id) override;
    void stopSequences(Script& owner, const char* name) override;
    void stopAllSequences(Script& owner) override;
    size_t runningSequenceCount() const;

    // Called after every tick; tests and tools use it to look at the world each frame.
    std::function<void(World&)> afterTick;

  private:
    struct Seq;
    // ---- the lists of components by type ----
    struct ListedComponent {
        std::uint64_t order;  // scene order: the object's, then the component's on it
        Component* c;
        void* as;  // the component as the list's type
    };
    struct ComponentList {
        void* (*cast)(Component*);
        std::vector<ListedComponent> all, active;  // by order
    };
    static size_t newComponentSlot();
    template <class T>
    static size_t componentSlot() {
        static const size_t slot = newComponentSlot();
        return slot;
    }
    template <class T>
    static void* castComponent(Component* c) {
        return dynamic_cast<T*>(c);
    }
    // The list of a type, made from the scene the first time it is asked for.
    const ComponentList& componentList(size_t slot, void* (*cast)(Component*)) const;
    // The lists a component belongs in (by its class, worked out once for each class).
    const std::vector<size_t>& slotsOf(Component& c) const;
    void listComponent(Component& c, bool active);
    void unlistComponent(Component& c, bool everywhere);
    // Brings an object's components into or out of the lists of active ones as its state says.
    void relist(GameObject& go);
    void relistSubtree(GameObject& go);

    void registerObject(GameObject& go);
    void componentEffectiveChange(Component& c);
    void awakeObject(GameObject& go);
    void startScript(Script& s);
    void runPendingStarts();
    void resumeSequences(bool physicsPhase);
    void resume(Seq& s);
    void endSequencesOf(GameObject& go);
    void removeDestroyed();
    void physicsSteps();

    Clock clock_;
    Input input_;
    MemoryLog log_;
    TypeRegistry types_;
    Assets assets_;
    std::unique_ptr<PhysicsModule> physics_;
    std::unique_ptr<AudioModule> audio_;
    std::unique_ptr<UiModule> ui_;
    std::unique_ptr<SceneModule> scenes_;
    std::unique_ptr<StoreModule> store_;
    std::unique_ptr<SystemServices> system_;
    std::unique_ptr<AdClient> ads_;

    std::vector<std::unique_ptr<GameObject>> owned_;   // memory of every object until unload
    std::vector<GameObject*> objectList_;              // scene order
    std::vector<Script*> scripts_;                     // stable order of per-frame steps
    std::vector<Script*> fixedScripts_, lateScripts_;  // the same, less those without that step
    std::vector<Script*> pendingStart_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingDestroyComponents_;
    std::vector<std::unique_ptr<Seq>> sequences_;
    std::uint64_t nextSeqId_ = 1;
    std::uint64_t nextScriptOrder_ = 1;
    float fixedAccumulator_ = 0;
    bool introducing_ = false;
    std::vector<std::unique_ptr<Component>> graveyard_;  // destroyed components, kept until unload
    std::vector<Animation*> animations_;                 // playing ones are ticked each frame
    std::vector<Animator*> animators_;
    std::uint64_t nextObjectOrder_ = 1;
    mutable std::vector<std::unique_ptr<ComponentList>> lists_;  // by slot; null until asked for
    mutable std::vector<size_t> listedSlots_;
    mutable std::unordered_map<std::type_index, std::vector<size_t>> slotsOfClass_;
    std::vector<Transform*> moved_;  // watched transforms that changed
};

}  // namespace gloam
