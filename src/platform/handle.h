// Handles to scene objects and components that know when their target has gone.
//
// A Ref reads as false ("gone") once its target is destroyed or was never set. A destroyed
// target stays in memory until its scene unloads, so a script reached through a Ref can still
// have its public fields read after its object was destroyed (operator-> allows that). Once the
// scene has unloaded the memory is released and any use of the Ref throws MissingReference,
// which the engine catches at the hook that made the call and reports in the error log.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace gloam {

struct Lifetime {
    bool destroyed = false;  // Destroy() took effect (or the scene is unloading)
    bool released = false;   // the memory is gone
};

class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of everything a Ref can point at.
class Object {
public:
    Object() : life_(std::make_shared<Lifetime>()) {}
    virtual ~Object() { life_->released = true; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<Lifetime>& lifetime() const { return life_; }
    bool isDestroyed() const { return life_->destroyed; }

private:
    std::shared_ptr<Lifetime> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p), life_(p ? static_cast<const Object*>(p)->lifetime() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : p_(o.raw()), life_(o.life()) {}

    // True while the target exists and has not been destroyed.
    explicit operator bool() const { return p_ && !life_->destroyed && !life_->released; }
    bool alive() const { return static_cast<bool>(*this); }
    bool isSet() const { return p_ != nullptr; }

    // The target, or null when it is gone.
    T* get() const { return alive() ? p_ : nullptr; }

    // The target even when destroyed (its fields stay readable until the scene unloads).
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }

    T* raw() const { return p_; }
    const std::shared_ptr<Lifetime>& life() const { return life_; }
    void reset() {
        p_ = nullptr;
        life_.reset();
    }

    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return !alive(); }

private:
    T& deref() const {
        if (!p_) throw MissingReference("reference is not set");
        if (life_->released) throw MissingReference("referenced object no longer exists");
        return *p_;
    }
    T* p_ = nullptr;
    std::shared_ptr<Lifetime> life_;
};

}  // namespace gloam
