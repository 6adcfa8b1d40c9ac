#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "engine/Coroutine.h"

namespace engine {

// A timed sequence: a coroutine started on a component. It suspends on the
// waits below; the engine resumes it from its frame loop.
class Sequence {
 public:
  enum class WaitKind { None, GameSeconds, RealSeconds, Frame, Until };

  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0.0;
    std::function<bool()> waitPredicate;
    std::exception_ptr error;

    Sequence get_return_object() {
      return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Sequence() { reset(); }

  Handle handle() const { return handle_; }
  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The awaitable of every wait: records what the sequence waits for.
struct SequenceWait {
  Sequence::WaitKind kind;
  double seconds = 0.0;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) {
    h.promise().waitKind = kind;
    h.promise().waitSeconds = seconds;
    h.promise().waitPredicate = std::move(predicate);
  }
  void await_resume() const noexcept {}
};

// Seconds of scaled game time; frozen while the time scale is 0. A wait of 0
// resumes on a later frame.
inline SequenceWait wait(double seconds) {
  return {Sequence::WaitKind::GameSeconds, seconds, {}};
}
// Seconds of real time, whatever the time scale.
inline SequenceWait waitRealtime(double seconds) {
  return {Sequence::WaitKind::RealSeconds, seconds, {}};
}
// Resumes on the next frame.
inline SequenceWait nextFrame() {
  return {Sequence::WaitKind::Frame, 0.0, {}};
}
// Resumes on the first later frame on which `predicate` holds.
inline SequenceWait waitUntil(std::function<bool()> predicate) {
  return {Sequence::WaitKind::Until, 0.0, std::move(predicate)};
}

}  // namespace engine
