#pragma once

// The coroutine library under one name. C++20's <coroutine> where the
// standard library has it; the libc++ of the browser build's compiler (Clang
// 14) still ships it only as <experimental/coroutine>, which that compiler
// accepts with a deprecation warning at every coroutine, silenced here for
// the files that include this header.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
