/*
 * Runs the scene: it owns the objects, calls their scripts' hooks in a fixed order and steps
 * physics, sequences and animation each frame. Objects are created unseen, join the scene through
 * introduce, and from then on every activation or enabling funnels into componentEffectiveChange,
 * which calls the enable and disable hooks. Destruction is only queued; endFrame, to be called
 * after tick, carries it out. Hooks can change the very lists being walked, so loops here fix a
 * count, copy or move a list out first. Sorted per-type component lists are built on first request
 * and then kept up to date.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace gloam {

// ---- log ----

void MemoryLog::keep(std::vector<std::string>& lines, const std::string& line) const {
    if (lines.size() >= keep_) lines.erase(lines.begin(), lines.begin() + static_cast<long>(keep_ / 2));
    lines.push_back(line);
}

void MemoryLog::info(const std::string& line) {
    if (echo_) std::fprintf(stdout, "%s\n", line.c_str());
    keep(info_, line);
}

// Shares the list of info but is not echoed, even when echo_ is on.
void MemoryLog::trace(const std::string& line) {
    keep(info_, line);
}

void MemoryLog::error(const std::string& line) {
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
    keep(errors_, line);
}

// ---- sequences ----

struct World::Seq {
    SequenceId id = 0;
    Script* owner = nullptr;
    // Shared with the owner, so it can still be asked whether the owner was released after the
    // owner's memory is gone. Check it before following owner.
    std::shared_ptr<Lifetime> ownerLife;
    std::string name;
    Sequence::Handle h;
    WaitRequest::Kind kind = WaitRequest::Kind::None;
    // On the scaled or the real frame clock, depending on kind; 0 for waits that have no time.
    double deadline = 0;
    long long scheduledFrame = 0;
    long long scheduledStep = 0;
    // True while the body executes. A coroutine must not be destroyed in the middle of its own
    // run, so code that stops a sequence then only sets finished and leaves the handle to resume.
    bool running = false;
    bool finished = false;  // ended, cancelled or failed: the handle is destroyed (or will be)
};

namespace {
// Physics steps run so far, for next-physics-step waits.
long long gPhysicsStepCounter = 0;

// Stand-ins used before the app wires a module, so that a hand-built world in a test still runs.
class NullPhysics final : public PhysicsModule {
  public:
    void step(float) override {}
    void registerTypes(TypeRegistry&) override {}
    Vector3 gravity() const override { return {0, -9.81f, 0}; }
    bool sphereCast(Vector3, float, Vector3, float, RaycastHit&, const Collider*, bool) override {
        return false;
    }
    bool raycast(Vector3, Vector3, float, RaycastHit&, const Collider*, bool) override { return false; }
};
}  // namespace

World::World() = default;

// The hooks run by unloadAll may still ask for services, and the modules are members that go only
// after this body ends.
World::~World() {
    unloadAll();
}

Physics& World::physics() {
    if (!physics_) physics_ = std::make_unique<NullPhysics>();
    return *physics_;
}
Prefs& World::prefs() {
    if (!store_) throw MissingReference("no preference store is set up");
    return *store_;
}
SceneFlow& World::scenes() {
    if (!scenes_) throw MissingReference("no scene loading is set up");
    return *scenes_;
}
SystemServices& World::system() {
    if (!system_) throw MissingReference("no system services are set up");
    return *system_;
}
AudioService& World::audio() {
    if (!audio_) throw MissingReference("no audio is set up");
    return *audio_;
}
AdClient& World::ads() {
    if (!ads_) throw MissingReference("no ad client is set up");
    return *ads_;
}

Camera* World::mainCamera() {
    // the first object in scene order tagged "MainCamera" whose (first) camera is on
    for (const ListedComponent& e : componentList(componentSlot<Camera>(), &castComponent<Camera>).active) {
        auto* cam = static_cast<Camera*>(e.as);
        GameObject& go = cam->gameObject();
        // Only an object's first camera counts. If that one is off, a second camera on the same
        // object is passed over and the search goes on to the next tagged object.
        if (go.compareTag("MainCamera") && cam->enabled() && go.getComponent<Camera>() == cam) return cam;
    }
    return nullptr;
}

void World::setPhysics(std::unique_ptr<PhysicsModule> m) {
    physics_ = std::move(m);
    if (physics_) physics_->registerTypes(types_);
}
void World::setAudio(std::unique_ptr<AudioModule> m) {
    audio_ = std::move(m);
    if (audio_) audio_->registerTypes(types_, assets_);
}
void World::setUi(std::unique_ptr<UiModule> m) {
    ui_ = std::move(m);
    if (ui_) ui_->registerTypes(types_);
}
void World::setScenes(std::unique_ptr<SceneModule> m) {
    scenes_ = std::move(m);
}
void World::setStore(std::unique_ptr<StoreModule> m) {
    store_ = std::move(m);
}
void World::setSystem(std::unique_ptr<SystemServices> m) {
    system_ = std::move(m);
}
void World::setAds(std::unique_ptr<AdClient> m) {
    ads_ = std::move(m);
}

// ---- the lists of components by type ----

namespace {
constexpr auto byOrder = [](std::uint64_t order, const auto& e) { return order < e.order; };
// Packs scene order and place on the object into one key, so comparing keys sorts by object first
// and by component second. Object 3, place 2 gives 3 * 16777216 + 2 = 50331650. The place has 24
// bits; a larger one would wrap within its object.
std::uint64_t orderOf(Component& c) {
    return (c.gameObject().engineState().order << 24) | (c.componentState().place & 0xffffffu);
}
}  // namespace

// Numbers are shared by all worlds in the process, so a world can meet slot 5 before slot 2 and
// hold empty entries between. The atomic keeps two threads from drawing the same number.
size_t World::newComponentSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

// Only the first request for a type walks the scene; later ones return the list that listComponent
// and unlistComponent maintain. Each list has its own allocation, so a returned reference stays
// good when lists_ grows.
const World::ComponentList& World::componentList(size_t slot, void* (*cast)(Component*)) const {
    if (slot < lists_.size() && lists_[slot]) return *lists_[slot];
    if (slot >= lists_.size()) lists_.resize(slot + 1);
    auto l = std::make_unique<ComponentList>();
    l->cast = cast;
    for (GameObject* go : objectList_) {
        if (go->isDestroyed()) continue;
        for (auto& c : go->components())
            if (void* as = cast(c.get())) {
                l->all.push_back({orderOf(*c), c.get(), as});
                // Uses the listedActive flag rather than asking the object, because relist acts
                // only when that flag changes. A list built from any other state would never be
                // corrected.
                if (go->engineState().listedActive) l->active.push_back(l->all.back());
            }
    }
    auto earlier = [](const ListedComponent& a, const ListedComponent& b) { return a.order < b.order; };
    std::sort(l->all.begin(), l->all.end(), earlier);
    std::sort(l->active.begin(), l->active.end(), earlier);
    lists_[slot] = std::move(l);
    listedSlots_.push_back(slot);
    slotsOfClass_.clear();  // every class is looked at again for the new list
    return *lists_[slot];
}

// Whether a cast succeeds depends on the component's concrete class alone, so one instance answers
// for all of that class and the result is cached. Adding a list clears the cache, which also ends
// references returned from here.
const std::vector<size_t>& World::slotsOf(Component& c) const {
    auto [it, made] = slotsOfClass_.try_emplace(std::type_index(typeid(c)));
    if (made)
        for (size_t slot : listedSlots_)
            if (lists_[slot]->cast(&c)) it->second.push_back(slot);
    return it->second;
}

// Inserts in key order, so the object must already have its scene order. The component always goes
// into the full list, and into the active one only if asked.
void World::listComponent(Component& c, bool active) {
    const std::uint64_t order = orderOf(c);
    for (size_t slot : slotsOf(c)) {
        ComponentList& l = *lists_[slot];
        for (auto* list : {&l.all, &l.active}) {
            if (list == &l.active && !active) continue;
            auto at = std::upper_bound(list->begin(), list->end(), order, byOrder);
            // upper_bound lands just past an equal key, so an existing entry is the one before:
            // with keys 10, 20, 30 and order 20 it points at 30, and the entry before it is the
            // component itself.
            if (at != list->begin() && std::prev(at)->c == &c) continue;  // already there
            list->insert(at, {order, &c, l.cast(&c)});
        }
    }
}

// Finds the entry by its key, so order and place must be unchanged since it was listed. With
// everywhere false it leaves only the active list, as for an object that was switched off.
void World::unlistComponent(Component& c, bool everywhere) {
    const std::uint64_t order = orderOf(c);
    for (size_t slot : slotsOf(c)) {
        ComponentList& l = *lists_[slot];
        for (auto* list : {&l.active, &l.all}) {
            if (list == &l.all && !everywhere) continue;
            auto at = std::upper_bound(list->begin(), list->end(), order, byOrder);
            if (at != list->begin() && std::prev(at)->c == &c) list->erase(std::prev(at));
        }
    }
}

void World::relist(GameObject& go) {
    auto& es = go.engineState();
    const bool want = es.inScene && !go.isDestroyed() && go.activeInHierarchy();
    if (want == es.listedActive) return;
    // Recorded even while no list exists, since componentList reads the flag when it builds one
    // later.
    es.listedActive = want;
    if (listedSlots_.empty()) return;
    for (auto& c : go.components()) {
        if (want)
            listComponent(*c, true);
        else
            unlistComponent(*c, false);
    }
}

void World::relistSubtree(GameObject& go) {
    relist(go);
    for (auto* ch : go.transform().children())
        relistSubtree(ch->gameObject());
}

// ---- transforms that moved ----

void World::transformMoved(Transform& t) {
    t.watch().queued = true;
    moved_.push_back(&t);
}

void World::takeMovedTransforms(std::vector<Transform*>& out) {
    out.clear();
    // The swap leaves moved_ empty but with the caller's old storage, so passing the same vector
    // each time avoids new allocations. Moves reported during the loop below go into moved_ and
    // wait for the next take, without disturbing out.
    out.swap(moved_);
    for (Transform* t : out) {
        t->watch().queued = false;
        t->refreshWorld();
    }
}

// ---- objects ----

GameObject& World::createObject(std::string name, Transform* parent) {
    // The world owns the object from here on, but this function neither registers it nor runs its
    // hooks; introduce does both.
    owned_.push_back(GameObject::make(*this, std::move(name)));
    GameObject& go = *owned_.back();
    if (parent) go.transform().setParent(parent, false);
    return go;
}

// Numbers an object before its children, so scene order is depth first: a root with two children
// gets 0, 1 and 2 if the counter was at 0. A second call returns early, which keeps the order and
// avoids duplicate entries.
void World::registerObject(GameObject& go) {
    auto& es = go.engineState();
    if (es.inScene) return;
    es.inScene = true;
    // Must come before the components are listed, as their sort key is made from it.
    es.order = nextObjectOrder_++;
    objectList_.push_back(&go);
    if (!listedSlots_.empty())
        for (auto& c : go.components())
            listComponent(*c, false);
    for (auto& c : go.components())
        if (auto* s = dynamic_cast<Script*>(c.get())) {
            s->scriptState().order = nextScriptOrder_++;
            // The three lists start out alike but shrink separately, as a script can drop out of
            // the fixed or late pass and stay in the others.
            scripts_.push_back(s);
            fixedScripts_.push_back(s);
            lateScripts_.push_back(s);
        }
    for (auto* child : go.transform().children())
        registerObject(child->gameObject());
}

namespace {
void computeActive(GameObject& go, bool parentActive, std::vector<GameObject*>& order) {
    go.refreshActiveInHierarchy(parentActive);
    order.push_back(&go);
}
}  // namespace

// Brings finished object trees into the scene in three passes over the whole batch, so that a
// script's start can rely on the awake of every other active object introduced with it.
void World::introduce(const std::vector<GameObject*>& roots) {
    // 1. the objects join the scene, parents before children
    std::vector<GameObject*> order;
    for (auto* r : roots) {
        if (!r || r->engineState().inScene) continue;
        registerObject(*r);
    }
    // collect in scene order with activation computed without hooks
    std::function<void(GameObject&, bool)> walk = [&](GameObject& go, bool parentActive) {
        computeActive(go, parentActive, order);
        for (auto* child : go.transform().children())
            walk(child->gameObject(), go.activeInHierarchy());
    };
    // While set, hooks that activate an object do not wake it from within activationChanged, and
    // enabled scripts are not queued for a start; the passes below do both in scene order.
    introducing_ = true;
    for (auto* r : roots) {
        if (!r) continue;
        Transform* p = r->transform().parent();
        walk(*r, p ? p->gameObject().activeInHierarchy() : true);
    }
    // Done for the whole batch before the first hook, so an awake that looks up components by type
    // already finds those of objects later in the order.
    for (auto* go : order)
        relist(*go);
    // 2. creation hooks of the active objects; the inactive ones wait for their first activation
    for (auto* go : order) {
        if (go->isDestroyed()) continue;
        if (go->activeInHierarchy() && !go->engineState().awoken)
            awakeObject(*go);
        else if (!go->activeInHierarchy())
            go->engineState().pendingAwake = true;
    }
    introducing_ = false;
    // 3. every start-up hook, before any per-frame step
    for (auto* go : order) {
        if (go->isDestroyed()) continue;
        for (auto& c : go->components())
            if (auto* s = dynamic_cast<Script*>(c.get()))
                if (s->scriptState().awoken && !s->scriptState().started && s->isActiveAndEnabled())
                    startScript(*s);
    }
}

// Goes component by component, awake and then onEnable, before the next one: with scripts A and B
// the order is A awake, A onEnable, B awake, B onEnable.
void World::awakeObject(GameObject& go) {
    auto& es = go.engineState();
    // Set before any hook runs. A script added by one of them is then woken by componentAdded at
    // once, and its own awoken flag keeps the loop below from waking it again.
    es.awoken = true;
    es.pendingAwake = false;
    // Components can be added by a hook; iterate by index.
    for (size_t i = 0; i < go.components().size(); ++i) {
        Component* c = go.components()[i].get();
        if (auto* s = dynamic_cast<Script*>(c); s && !s->scriptState().awoken) {
            s->scriptState().awoken = true;
            runHook(*s, "awake", [&] { s->awake(); });
            if (!go.activeInHierarchy() || go.isDestroyed()) return;  // the hook deactivated its object
        }
        if (i < go.components().size()) componentEffectiveChange(*go.components()[i]);
    }
}

void World::startScript(Script& s) {
    // Set ahead of the hook, so a start that fails or causes another start pass is not run a
    // second time.
    s.scriptState().started = true;
    runHook(s, "start", [&] { s.start(); });
}

void World::runPendingStarts() {
    if (pendingStart_.empty()) return;
    // Takes the list away first, so a start that enables further scripts queues them for the next
    // call instead of growing the list being walked.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto* s : pending) {
        // A script that is off by now is dropped, not kept: started is still false, so
        // componentEffectiveChange queues it again when it is next enabled.
        if (s->isDestroyed() || s->scriptState().started || !s->isActiveAndEnabled()) continue;
        startScript(*s);
    }
}

// The one place that calls onEnable and onDisable. It compares the present state with the last one
// reported, so callers may call it freely: two calls with nothing changed in between run one hook
// at most.
void World::componentEffectiveChange(Component& c) {
    bool on = c.isActiveAndEnabled() && !c.isDestroyed();
    auto& cs = c.componentState();
    if (on == cs.effectiveOn) return;
    // Stored before the hook, so a hook that switches its own component off comes back in here as
    // a new change and not as a repeat.
    cs.effectiveOn = on;
    if (auto* a = dynamic_cast<Animation*>(&c)) {
        if (on)
            animations_.push_back(a);
        else
            animations_.erase(std::remove(animations_.begin(), animations_.end(), a), animations_.end());
    } else if (auto* an = dynamic_cast<Animator*>(&c)) {
        if (on)
            animators_.push_back(an);
        else
            animators_.erase(std::remove(animators_.begin(), animators_.end(), an), animators_.end());
    }
    if (on) {
        runHook(c, "onEnable", [&] { c.onEnable(); });
        // During introduce the last pass starts these scripts itself, so they are not queued.
        if (auto* s = dynamic_cast<Script*>(&c); s && !s->scriptState().started && !introducing_)
            pendingStart_.push_back(s);
    } else {
        runHook(c, "onDisable", [&] { c.onDisable(); });
    }
}

void World::activationChanged(GameObject& obj) {
    // Objects still being built have no hooks to hear; introduce works out their activation when
    // they join.
    if (!obj.engineState().inScene) return;
    // the lists follow the whole change before any hook hears of it
    relistSubtree(obj);
    std::vector<GameObject*> stack{&obj};
    // Walk the subtree; for each object whose state changed, run its hooks.
    std::function<void(GameObject&)> visit = [&](GameObject& go) {
        if (go.isDestroyed()) return;
        if (go.activeInHierarchy()) {
            if (!go.engineState().awoken) {
                // The first activation brings awake and onEnable together. During introduce an
                // object not yet awake is left to the pass that wakes the batch.
                if (!introducing_) awakeObject(go);
            } else {
                for (size_t i = 0; i < go.components().size(); ++i)
                    componentEffectiveChange(*go.components()[i]);
            }
        } else {
            // A deactivated object loses its sequences for good, before its onDisable runs;
            // activating it again does not bring them back.
            endSequencesOf(go);
            for (size_t i = 0; i < go.components().size(); ++i)
                componentEffectiveChange(*go.components()[i]);
        }
        auto children = go.transform().children();  // a hook may re-parent
        for (auto* ch : children)
            visit(ch->gameObject());
    };
    visit(obj);
}

void World::componentAdded(Component& c) {
    GameObject& go = c.gameObject();
    // Follows the flag of the object, so a component added to a listed active object can be found
    // by type before its awake runs.
    if (!listedSlots_.empty()) listComponent(c, go.engineState().listedActive);
    if (auto* s = dynamic_cast<Script*>(&c)) {
        s->scriptState().order = nextScriptOrder_++;
        scripts_.push_back(s);
        fixedScripts_.push_back(s);
        lateScripts_.push_back(s);
        // On an object that has not been woken yet, awake is left to awakeObject, which reaches
        // this script in its loop.
        if (go.activeInHierarchy() && go.engineState().awoken) {
            s->scriptState().awoken = true;
            runHook(*s, "awake", [&] { s->awake(); });
        }
    }
    if (go.engineState().awoken) componentEffectiveChange(c);
}

void World::enabledChanged(Component& c) {
    // Before the object is awake the change needs no report: awakeObject reads the enabled state
    // when it gets there.
    if (!c.gameObject().engineState().inScene || !c.gameObject().engineState().awoken) return;
    componentEffectiveChange(c);
}

// Only queues. The object keeps working, and isDestroyed stays false, until removeDestroyed runs
// at the end of the frame; asking twice queues it once.
void World::destroy(GameObject& obj) {
    if (obj.isDestroyed()) return;
    if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), &obj) == pendingDestroy_.end())
        pendingDestroy_.push_back(&obj);
}

void World::destroy(Component& c) {
    if (c.isDestroyed()) return;
    // An object cannot go on without its transform, so destroying that means destroying the whole
    // object.
    if (dynamic_cast<Transform*>(&c)) {
        destroy(c.gameObject());
        return;
    }
    if (std::find(pendingDestroyComponents_.begin(), pendingDestroyComponents_.end(), &c) ==
        pendingDestroyComponents_.end())
        pendingDestroyComponents_.push_back(&c);
}

void World::removeDestroyed() {
    if (pendingDestroy_.empty() && pendingDestroyComponents_.empty()) return;
    // components first
    auto comps = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    for (auto* c : comps) {
        if (c->isDestroyed()) continue;
        GameObject& go = c->gameObject();
        if (auto* s = dynamic_cast<Script*>(c)) {
            stopAllSequences(*s);
            for (auto* list : {&scripts_, &fixedScripts_, &lateScripts_})
                list->erase(std::remove(list->begin(), list->end(), s), list->end());
        }
        if (!listedSlots_.empty()) unlistComponent(*c, true);
        // Marked before componentEffectiveChange, which then sees the component as off and calls
        // onDisable if it had been on. onDestroy follows, so the pair comes in that order.
        c->lifetime()->destroyed = true;
        componentEffectiveChange(*c);
        runHook(*c, "onDestroy", [&] { c->onDestroy(); });
        auto& list = const_cast<std::vector<std::unique_ptr<Component>>&>(go.components());
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == c) {
                // The memory is kept until unloadAll, so pointers that scripts still hold can be
                // asked whether their target is destroyed.
                graveyard_.push_back(std::move(*it));
                list.erase(it);
                break;
            }
    }
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    std::vector<GameObject*> doomed;
    std::function<void(GameObject&)> collect = [&](GameObject& go) {
        if (go.isDestroyed()) return;
        doomed.push_back(&go);
        for (auto* ch : go.transform().children())
            collect(ch->gameObject());
    };
    for (auto* o : objs)
        collect(*o);
    // Every doomed object is marked, unlisted and stripped of its sequences before the first hook
    // runs, so no hook can find a neighbour that is about to go.
    for (auto* go : doomed) {
        go->lifetime()->destroyed = true;
        if (!listedSlots_.empty())
            for (auto& c : go->components())
                unlistComponent(*c, true);
        go->engineState().listedActive = false;
        endSequencesOf(*go);
    }
    for (auto* go : doomed) {
        for (auto& c : go->components()) {
            c->lifetime()->destroyed = true;
            componentEffectiveChange(*c);
        }
        for (auto& c : go->components())
            runHook(*c, "onDestroy", [&] { c->onDestroy(); });
    }
    // Only the tops leave their parents; links inside a removed subtree stay as they were.
    for (auto* o : objs) {
        if (Transform* p = o->transform().parent()) {
            // the subtree leaves its parent; it stays in memory until the scene unloads
            auto& ch = const_cast<std::vector<Transform*>&>(p->children());
            ch.erase(std::remove(ch.begin(), ch.end(), &o->transform()), ch.end());
        }
    }
    auto isDoomed = [](GameObject* g) { return g->isDestroyed(); };
    objectList_.erase(std::remove_if(objectList_.begin(), objectList_.end(), isDoomed), objectList_.end());
    for (auto* list : {&scripts_, &fixedScripts_, &lateScripts_})
        list->erase(
            std::remove_if(list->begin(), list->end(),
                           [](Script* s) { return s->isDestroyed() || s->gameObject().isDestroyed(); }),
            list->end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Script* s) { return s->gameObject().isDestroyed(); }),
                        pendingStart_.end());
}

// Ends everything that has joined the scene and leaves objects that have not, so a next scene can
// be built beforehand and survive this call. Sequences go first, since locals in their frames may
// refer to objects.
void World::unloadAll() {
    for (auto& s : sequences_) {
        s->finished = true;
        if (s->h && !s->running) {
            s->h.destroy();
            s->h = {};
        }
    }
    sequences_.clear();
    // Reaches objects that removeDestroyed took out of the scene list too, as they still count as
    // in the scene and are still owned.
    for (auto& o : owned_)
        if (o->engineState().inScene) o->lifetime()->destroyed = true;
    // Marks the whole scene before any hook, so each onDisable and onDestroy sees every other
    // object as destroyed, whatever the order.
    for (auto it = objectList_.rbegin(); it != objectList_.rend(); ++it) {
        GameObject* go = *it;
        go->lifetime()->destroyed = true;
        for (auto& c : go->components())
            c->lifetime()->destroyed = true;
    }
    // Last registered goes first, the reverse of the order in which objects joined.
    for (auto it = objectList_.rbegin(); it != objectList_.rend(); ++it)
        for (auto& c : (*it)->components()) {
            componentEffectiveChange(*c);
            runHook(*c, "onDestroy", [&] { c->onDestroy(); });
        }
    for (auto& c : graveyard_)
        c->lifetime()->destroyed = true;
    objectList_.clear();
    scripts_.clear();
    fixedScripts_.clear();
    lateScripts_.clear();
    pendingStart_.clear();
    pendingDestroy_.clear();
    pendingDestroyComponents_.clear();
    graveyard_.clear();
    animations_.clear();
    animators_.clear();
    moved_.clear();
    // Empties the lists but does not free them, so references from componentList stay valid and
    // the slots go on being filled by the next scene. Their raw pointers must be gone before the
    // objects are freed below.
    for (size_t slot : listedSlots_) {
        lists_[slot]->all.clear();
        lists_[slot]->active.clear();
    }
    for (auto& o : owned_)
        o->engineState().listedActive = false;
    // A GameObject's destructor never touches its parent, so the order of freeing does not matter.
    std::vector<std::unique_ptr<GameObject>> keep;
    for (auto& o : owned_)
        if (!o->engineState().inScene && !o->isDestroyed()) keep.push_back(std::move(o));
    // The assignment frees every object that was not moved into keep.
    owned_ = std::move(keep);
    fixedAccumulator_ = 0;
}

// Drops trees that were built but never introduced, without running any hook. The roots should
// have no surviving parent, because nothing here takes them out of its list of children.
void World::discard(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> doomed;
    std::function<void(GameObject&)> collect = [&](GameObject& go) {
        doomed.push_back(&go);
        for (auto* ch : go.transform().children())
            collect(ch->gameObject());
    };
    for (auto* r : roots)
        if (r && !r->engineState().inScene) collect(*r);
    for (auto* go : doomed)
        go->lifetime()->destroyed = true;
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                [](const std::unique_ptr<GameObject>& o) {
                                    // Both tests are needed: destroyed objects that had joined the
                                    // scene must stay in memory until unloadAll.
                                    return !o->engineState().inScene && o->isDestroyed();
                                }),
                 owned_.end());
}

// Looks in scene order, so of several active objects with the same name the one registered first
// is returned.
GameObject* World::find(std::string_view name) const {
    for (auto* go : objectList_)
        if (go->activeInHierarchy() && !go->isDestroyed() && go->name() == name) return go;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto* go : objectList_)
        if (go->activeInHierarchy() && !go->isDestroyed() && go->tag() == tag) out.push_back(go);
    return out;
}

std::vector<GameObject*> World::objects() const {
    // Returned as a copy, so the caller's list does not change when objects join or leave.
    return objectList_;
}

// ---- hooks from the services ----

void World::dispatchTrigger(Collider& volume, Collider& other, bool enter) {
    auto send = [&](GameObject& go, Collider& arg) {
        if (go.isDestroyed() || !go.activeInHierarchy()) return;
        auto scripts = go.getComponents<Script>();
        for (auto* s : scripts) {
            // Asked again for each script, as an earlier one in the list may have turned it off.
            if (!s->isActiveAndEnabled() || s->isDestroyed()) continue;
            if (enter)
                runHook(*s, "onTriggerEnter", [&] { s->onTriggerEnter(arg); });
            else
                runHook(*s, "onTriggerExit", [&] { s->onTriggerExit(arg); });
        }
    };
    send(volume.gameObject(), other);
    send(other.gameObject(), volume);
}

void World::dispatchControllerHit(GameObject& mover, const ControllerColliderHit& hit) {
    for (auto* s : mover.getComponents<Script>()) {
        if (!s->isActiveAndEnabled() || s->isDestroyed()) continue;
        runHook(*s, "onControllerColliderHit", [&] { s->onControllerColliderHit(hit); });
    }
}

void World::reportHookError(Component& c, const char* hook, const char* what) {
    // A failing start of a type Door on an object Gate, for instance, reads: Door.start on "Gate":
    // and then the message.
    log_.error(std::string(c.typeName()) + "." + hook + " on \"" + c.gameObject().name() + "\": " + what);
}

// ---- timed sequences ----

SequenceId World::startSequence(Script& owner, Sequence seq, const char* name) {
    // Takes the handle out of seq, so from here each path must either destroy it or store it. A
    // result of 0 means nothing was started.
    auto h = seq.release();
    if (!h) return 0;
    if (owner.isDestroyed() || !owner.gameObject().activeInHierarchy()) {
        h.destroy();
        log_.error(std::string(owner.typeName()) +
                   ": a timed sequence cannot start on the inactive object \"" + owner.gameObject().name() +
                   "\"");
        return 0;
    }
    auto s = std::make_unique<Seq>();
    s->id = nextSeqId_++;
    s->owner = &owner;
    s->ownerLife = owner.lifetime();
    s->name = name ? name : "";
    s->h = h;
    Seq& ref = *s;
    sequences_.push_back(std::move(s));
    SequenceId id = ref.id;
    // Runs the body right away up to its first wait. A body without a wait is over before the id
    // is returned, and stopping that id then does nothing.
    resume(ref);
    return id;
}

// Runs one stretch of the body, then either cleans up or notes what it waits for. An exception
// kept in the promise is thrown again here only to read its message, and it ends the sequence.
void World::resume(Seq& s) {
    s.running = true;
    s.h.resume();
    s.running = false;
    if (auto err = s.h.promise().error) {
        s.h.promise().error = nullptr;
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            if (!s.ownerLife->released) reportHookError(*s.owner, "sequence", e.what());
        } catch (...) {
            if (!s.ownerLife->released) reportHookError(*s.owner, "sequence", "unknown error");
        }
        s.finished = true;
    }
    // finished can already be set here without an error, when the body stopped itself or switched
    // off its owner; the handle left alone at that moment is destroyed now.
    if (s.finished || s.h.done()) {
        s.finished = true;
        s.h.destroy();
        s.h = {};
        return;
    }
    const WaitRequest& w = s.h.promise().wait;
    s.kind = w.kind;
    // Both counters are noted so that a wait cannot end in the same frame or physics step in which
    // it began, even for a wait of zero seconds.
    s.scheduledFrame = clock_.frameCount();
    s.scheduledStep = gPhysicsStepCounter;
    switch (w.kind) {
        case WaitRequest::Kind::ScaledSeconds:
            s.deadline = clock_.scaledFrameTime() + w.seconds;
            break;
        case WaitRequest::Kind::RealSeconds:
            s.deadline = clock_.unscaledFrameTime() + w.seconds;
            break;
        default:
            s.deadline = 0;
    }
}

void World::resumeSequences(bool physicsPhase) {
    // Sequences started by the bodies resumed here are past this count and are left for a later
    // call.
    const size_t n = sequences_.size();
    const long long frame = clock_.frameCount();
    // Small tolerance so that a wait of 0.5 s at 60 frames per second ends on frame 30, not 31.
    constexpr double kEps = 1e-9;
    for (size_t i = 0; i < n && i < sequences_.size(); ++i) {
        Seq& s = *sequences_[i];
        if (s.finished || s.running || !s.h) continue;
        bool due = false;
        if (physicsPhase) {
            // physicsSteps raises the counter just before calling this. A wait begun in
            // fixedUpdate at count 5 therefore ends after that same step, at 6; one begun while
            // resuming at 6 needs 7.
            due = s.kind == WaitRequest::Kind::NextPhysicsStep && s.scheduledStep < gPhysicsStepCounter;
        } else if (s.scheduledFrame < frame) {
            switch (s.kind) {
                case WaitRequest::Kind::ScaledSeconds:
                    due = clock_.scaledFrameTime() + kEps >= s.deadline;
                    break;
                case WaitRequest::Kind::RealSeconds:
                    due = clock_.unscaledFrameTime() + kEps >= s.deadline;
                    break;
                case WaitRequest::Kind::NextFrame:
                case WaitRequest::Kind::None:
                    due = true;
                    break;
                default:
                    break;
            }
        }
        if (due) resume(s);
    }
    // Entries are removed only after the loop, so the indexes above hold while bodies stop one
    // another.
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const std::unique_ptr<Seq>& s) { return s->finished && !s->running; }),
                     sequences_.end());
}

void World::endSequencesOf(GameObject& go) {
    for (auto& s : sequences_) {
        // The released test has to stand before the owner is followed, as its memory may be gone.
        if (s->finished || s->ownerLife->released || &s->owner->gameObject() != &go) continue;
        s->finished = true;
        if (!s->running && s->h) {
            s->h.destroy();
            s->h = {};
        }
    }
}

// The id alone is not enough: a script can only stop a sequence that it owns itself.
void World::stopSequence(Script& owner, SequenceId id) {
    for (auto& s : sequences_)
        if (s->id == id && s->owner == &owner && !s->finished) {
            s->finished = true;
            if (!s->running && s->h) {
                s->h.destroy();
                s->h = {};
            }
        }
}

// Stops every sequence of this owner that was started under the name, not just the first.
void World::stopSequences(Script& owner, const char* name) {
    std::string n = name ? name : "";
    for (auto& s : sequences_)
        if (s->owner == &owner && !s->finished && s->name == n) {
            s->finished = true;
            if (!s->running && s->h) {
                s->h.destroy();
                s->h = {};
            }
        }
}

void World::stopAllSequences(Script& owner) {
    for (auto& s : sequences_)
        if (s->owner == &owner && !s->finished) {
            s->finished = true;
            if (!s->running && s->h) {
                s->h.destroy();
                s->h = {};
            }
        }
}

// Finished entries can stay in the list until the next resumeSequences, so its size would count
// too many.
size_t World::runningSequenceCount() const {
    size_t n = 0;
    for (auto& s : sequences_)
        if (!s->finished) ++n;
    return n;
}

// ---- the frame ----

void World::physicsSteps() {
    const float step = clock_.fixedDeltaTime();
    // A long frame runs at most this much simulated time, so that a stall does not snowball.
    constexpr float kMaxCatchUp = 0.1f;
    // Time left over carries into the next frame. With a step of 0.02, a frame of 0.05 from zero
    // runs two steps and leaves 0.01; a stall of 2 s adds only 0.1, which is five steps.
    fixedAccumulator_ += std::min(clock_.deltaTime(), kMaxCatchUp);
    // The small tolerance lets a step run when rounding has left the sum a hair short, instead of
    // putting it off by a frame.
    while (fixedAccumulator_ >= step - 1e-6f) {
        fixedAccumulator_ -= step;
        clock_.setInFixedStep(true);
        clock_.advanceFixedTime();
        runPendingStarts();
        // A script added by a fixedUpdate is past this count and joins in at the next step.
        const size_t n = fixedScripts_.size();
        bool stale = false;
        for (size_t i = 0; i < n && i < fixedScripts_.size(); ++i) {
            Script* s = fixedScripts_[i];
            auto& st = s->scriptState();
            if (!st.started || !s->componentState().effectiveOn) continue;
            runHook(*s, "fixedUpdate", [&] { s->fixedUpdate(); });
            stale = stale || st.noFixedUpdate;
        }
        // scripts without a physics step leave the list once they have shown it
        if (stale)
            fixedScripts_.erase(std::remove_if(fixedScripts_.begin(), fixedScripts_.end(),
                                               [](Script* s) { return s->scriptState().noFixedUpdate; }),
                                fixedScripts_.end());
        if (physics_) physics_->step(step);
        // Must rise between the physics step and the resuming, or sequences waiting for this step
        // would not yet be due.
        ++gPhysicsStepCounter;
        resumeSequences(true);
        clock_.setInFixedStep(false);
    }
}

namespace {
// How many scripts ahead of the one it runs the per-frame loop fetches memory for.
constexpr size_t kPrefetchAhead = 12;
}  // namespace

// Scripts are started, physics catches up, input is handled, then come update, sequences,
// lateUpdate and animation, so lateUpdate sees what sequences did this frame and animation has the
// last word over scripts. Removal is not done here but in endFrame.
void World::tick(float realDt) {
    clock_.beginFrame(realDt);
    runPendingStarts();
    physicsSteps();
    if (ui_) ui_->processInput(*this);
    runPendingStarts();
    {
        // Scripts added during the loop lie past this count and get their first update in the next
        // frame.
        const size_t n = scripts_.size();
        for (size_t i = 0; i < n && i < scripts_.size(); ++i) {
            Script* s = scripts_[i];
            // A level's scripts lie all over the heap and the loop mostly waits for memory: the
            // memory of the script some steps ahead is asked for now, so it has come by its turn.
            if (i + kPrefetchAhead < scripts_.size()) {
                // Asks for 256 bytes from the start of the script, in four steps of 64. A prefetch
                // is only a hint and changes no result.
                const char* ahead = reinterpret_cast<const char*>(scripts_[i + kPrefetchAhead]);
                for (int line = 0; line < 4; ++line)
                    __builtin_prefetch(ahead + 64 * line);
            }
            // ... and, once that has come, the world position of its object, which most scripts read
            if (i + kPrefetchAhead / 2 < scripts_.size())
                __builtin_prefetch(scripts_[i + kPrefetchAhead / 2]->transform().positionData());
            auto& st = s->scriptState();
            // Destroyed scripts leave the list at the end of the frame in which they were destroyed,
            // and the effective flag follows every activation and enabling.
            if ((st.noUpdate && st.started) || !s->componentState().effectiveOn) continue;
            if (!st.started) {
                if (!st.awoken) continue;
                // Catches a script that was enabled earlier in this same loop, after the last
                // runPendingStarts, so its start still comes before its first update. The queue
                // later finds it started and passes it by.
                startScript(*s);
                // Looked at again because start may have switched the script off.
                if (st.noUpdate || !s->componentState().effectiveOn) continue;
            }
            runHook(*s, "update", [&] { s->update(); });
        }
    }
    resumeSequences(false);
    {
        const size_t n = lateScripts_.size();
        bool stale = false;
        for (size_t i = 0; i < n && i < lateScripts_.size(); ++i) {
            Script* s = lateScripts_[i];
            auto& st = s->scriptState();
            if (!st.started || !s->componentState().effectiveOn) continue;
            runHook(*s, "lateUpdate", [&] { s->lateUpdate(); });
            stale = stale || st.noLateUpdate;
        }
        // Erased after the loop, since removing an entry midway would shift the next script into a
        // place already passed.
        if (stale)
            lateScripts_.erase(std::remove_if(lateScripts_.begin(), lateScripts_.end(),
                                              [](Script* s) { return s->scriptState().noLateUpdate; }),
                               lateScripts_.end());
    }
    const float dt = clock_.deltaTime();
    // The size is read anew each time round, as a hook may add or remove animations while this
    // runs.
    for (size_t i = 0; i < animations_.size(); ++i) {
        Animation* a = animations_[i];
        runHook(*a, "animate", [&] { a->tick(dt); });
    }
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        runHook(*a, "animate", [&] { a->tick(dt); });
    }
    if (audio_) audio_->update(*this);
    if (scenes_) scenes_->tick(*this);
    if (afterTick) afterTick(*this);
}

// The order matters: what onDestroy hooks write to the store is included in this frame's commit,
// and the scene module acts last, once the removed objects have had their hooks.
void World::endFrame() {
    removeDestroyed();
    if (store_) store_->commitFrame();
    if (scenes_) scenes_->endOfFrame(*this);
}

}  // namespace gloam
