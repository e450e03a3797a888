// Timed sequences: C++20 coroutines owned by the script that started them.
//
//   Sequence GiveFPSback() {
//       co_await waitSeconds(0.01f);   // scaled game time; stands still at time scale 0
//       capsule->setEnabled(true);
//   }
//   startSequence(GiveFPSback(), "GiveFPSback");
//
// A sequence runs at once up to its first wait. Waits resume in the frame's sequence phase
// (after every per-frame step), except nextPhysicsStep(), which resumes after the next physics
// step. A sequence ends silently when its owner's object is deactivated or destroyed, or when the
// owner cancels it.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>
#include "platform/compat/coroutine.h"

namespace gloam {

struct WaitRequest {
    enum class Kind { None, ScaledSeconds, RealSeconds, NextFrame, NextPhysicsStep };
    Kind kind = Kind::None;
    float seconds = 0;
};

class Sequence {
  public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;
        Sequence get_return_object() {
            return Sequence(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};

// Waits `seconds` of scaled game time.
inline WaitAwaiter waitSeconds(float seconds) {
    return {{WaitRequest::Kind::ScaledSeconds, seconds}};
}
// Waits `seconds` of real time, whatever the time scale.
inline WaitAwaiter waitRealtime(float seconds) {
    return {{WaitRequest::Kind::RealSeconds, seconds}};
}
// Resumes in the next frame's sequence phase.
inline WaitAwaiter nextFrame() {
    return {{WaitRequest::Kind::NextFrame, 0}};
}
// Resumes right after the next physics step.
inline WaitAwaiter nextPhysicsStep() {
    return {{WaitRequest::Kind::NextPhysicsStep, 0}};
}

using SequenceId = std::uint64_t;

}  // namespace gloam
