#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//   Sequence Blink() { co_await WaitSeconds{0.5}; ...; co_await WaitRealtime{2.0}; co_await NextFrame{}; }
//   StartSequence(Blink());
// A sequence runs at once up to its first wait; a wait of 0 resumes on the next tick, never in the same call.
// Sequences can await other sequences: co_await Child();
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "platform/clock.hpp"

namespace velmar {

using SequenceId = uint64_t;

enum class WaitKind : uint8_t { None, ScaledSeconds, RealSeconds, NextFrame, NextFixedStep };

// Shared by every frame of one running sequence: what its innermost coroutine waits for, and the clock of the
// engine that runs it (given when the sequence starts).
struct SequenceState {
    const Clock* clock = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0.0;          // clock value (scaled or real) at which a timed wait ends
    uint64_t afterTick = 0;      // frame or step counter value after which the wait may end
    std::coroutine_handle<> leaf;  // the coroutine to resume
    bool finished = false;
};

class Sequence {
public:
    struct promise_type {
        std::shared_ptr<SequenceState> state;
        std::coroutine_handle<> continuation;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                promise_type& p = h.promise();
                if (p.continuation) {
                    p.state->leaf = p.continuation;
                    return p.continuation;
                }
                p.state->finished = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Sequence() = default;
    explicit Sequence(std::coroutine_handle<promise_type> h) : m_Handle(h) {}
    Sequence(Sequence&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_Handle); }
    std::coroutine_handle<promise_type> Handle() const { return m_Handle; }

    // Awaiting a sequence runs it as a child; the parent resumes when it ends.
    bool await_ready() const noexcept { return !m_Handle || m_Handle.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        m_Handle.promise().state = parent.promise().state;
        m_Handle.promise().continuation = parent;
        m_Handle.promise().state->leaf = m_Handle;
        return m_Handle;
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = {};
    }
    std::coroutine_handle<promise_type> m_Handle;
};

namespace detail {
template <WaitKind Kind>
struct WaitAwaiter {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept {
        SequenceState& s = *h.promise().state;
        const Clock& clock = *s.clock;
        s.wait = Kind;
        s.leaf = h;
        switch (Kind) {
            case WaitKind::ScaledSeconds:
                s.until = clock.GetFrameTime() + seconds;
                s.afterTick = clock.GetFrameCount();
                break;
            case WaitKind::RealSeconds:
                s.until = clock.GetRealTime() + seconds;
                s.afterTick = clock.GetFrameCount();
                break;
            case WaitKind::NextFrame:
                s.afterTick = clock.GetFrameCount();
                break;
            case WaitKind::NextFixedStep:
                s.afterTick = clock.GetStepCount();
                break;
            case WaitKind::None:
                break;
        }
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits in scaled time: stops while the time scale is 0.
struct WaitSeconds : detail::WaitAwaiter<WaitKind::ScaledSeconds> {
    explicit WaitSeconds(double s) { seconds = s; }
};
// Waits in real time: goes on while the game is paused.
struct WaitRealtime : detail::WaitAwaiter<WaitKind::RealSeconds> {
    explicit WaitRealtime(double s) { seconds = s; }
};
struct NextFrame : detail::WaitAwaiter<WaitKind::NextFrame> {};
// Resumes after the next fixed step's component updates, before the physics simulation.
struct NextFixedStep : detail::WaitAwaiter<WaitKind::NextFixedStep> {};

}  // namespace velmar
