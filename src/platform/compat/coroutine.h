// The coroutine types every timed sequence is built on. Standard libraries that predate C++20's
// <coroutine> (libc++ 13, the browser build's) ship the same types in <experimental/coroutine>;
// every use of them goes through this header, so the rest of the code names only gloam::co.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace gloam::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace gloam::co
#else
#include <experimental/coroutine>
namespace gloam::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace gloam::co
#endif
