// Handles to scene objects and components that know when their target has gone.
//
// A Ref reads as false ("gone") once its target is destroyed or was never set. A destroyed
// target stays in memory until its scene unloads, so a script reached through a Ref can still
// have its public fields read after its object was destroyed (operator-> allows that). Once the
// scene has unloaded the memory is released and any use of the Ref throws MissingReference,
// which the engine catches at the hook that made the call and reports in the error log.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace gloam {

struct Lifetime {
    bool destroyed = false;  // Destroy() took effect (or the scene is unloading)
    bool released = false;   // the memory is gone
};

class MissingReference : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// The lifetimes of objects made one after another lie next to one another: a frame that walks a
// level's scripts reads the lifetimes behind their references in order, a few to a cache line,
// instead of one scattered small block each. Slots are kept for reuse and never given back.
class LifetimePool {
  public:
    static constexpr std::size_t kSlot = 32;
    static LifetimePool& instance() {
        static LifetimePool* pool = new LifetimePool;  // lives to the very end of the program
        return *pool;
    }
    void* take() {
        std::lock_guard lock(mutex_);
        if (free_) {
            Free* f = free_;
            free_ = f->next;
            return f;
        }
        if (next_ == end_) {
            char* chunk = static_cast<char*>(::operator new(kChunk));
            chunks_.push_back(chunk);
            next_ = chunk;
            end_ = chunk + kChunk;
        }
        void* p = next_;
        next_ += kSlot;
        return p;
    }
    void give(void* p) {
        std::lock_guard lock(mutex_);
        Free* f = static_cast<Free*>(p);
        f->next = free_;
        free_ = f;
    }

  private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kChunk = 64 * 1024;
    std::mutex mutex_;
    Free* free_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::vector<char*> chunks_;
};

template <class T>
struct LifetimeAllocator {
    using value_type = T;
    LifetimeAllocator() = default;
    template <class U>
    LifetimeAllocator(const LifetimeAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n * sizeof(T) <= LifetimePool::kSlot && alignof(T) <= alignof(std::max_align_t))
            return static_cast<T*>(LifetimePool::instance().take());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) <= LifetimePool::kSlot && alignof(T) <= alignof(std::max_align_t))
            LifetimePool::instance().give(p);
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const LifetimeAllocator<U>&) const {
        return true;
    }
};

}  // namespace detail

// Base of everything a Ref can point at.
class Object {
  public:
    Object() : life_(std::allocate_shared<Lifetime>(detail::LifetimeAllocator<Lifetime>())) {}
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
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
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
