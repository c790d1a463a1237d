#pragma once
// The one form of asynchronous operation in the core: a lazily started
// coroutine that runs on a Runtime's worker threads when awaited or handed to
// Runtime::block_on / Runtime::spawn.
//
// Only <asio/awaitable.hpp> is pulled in here, not <asio.hpp>: this header is
// included by every interface that offers asynchronous operations, while the
// heavy parts of Asio stay in the few files that drive the runtime.
#include <asio/awaitable.hpp>

namespace quillmere::runtime {

template <class T>
using Task = asio::awaitable<T>;

}  // namespace quillmere::runtime
