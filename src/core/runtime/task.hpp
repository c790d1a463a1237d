#pragma once
// The one form of asynchronous operation in the core: a lazily started
// coroutine that runs on a Runtime's worker threads when awaited or handed to
// Runtime::block_on / Runtime::spawn.
//
// Only <asio/awaitable.hpp> is pulled in here, not <asio.hpp>: this header is
// included by every interface that offers asynchronous operations, while the
// heavy parts of Asio stay in the few files that drive the runtime.
//
// Writing coroutines for g++ 12, which this code is built with:
// - g++ 12 miscompiles two forms of co_await: one inside an if condition
//   (the coroutine's parameters read back as garbage), and one whose operand
//   takes a lambda temporary (its captures are destroyed twice). So every
//   co_await stands alone in its statement, and lambdas are named before.
// - In a unit that defines coroutine frames, Asio's headers come after the
//   project's own and the standard library's, so that every frame of the
//   unit allocates the same way. g++ 12 then pairs a frame's allocation
//   (Asio's aligned_alloc) with the frame class's own operator delete, which
//   frees it correctly, and warns of a mismatch that is not there; such a
//   unit silences -Wmismatched-new-delete around the coroutine concerned.
#include <asio/awaitable.hpp>

namespace quillmere::runtime {

template <class T>
using Task = asio::awaitable<T>;

}  // namespace quillmere::runtime
