#include "runtime/blocking.hpp"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include "runtime/blocking_pool.hpp"
#include "runtime/exception_text.hpp"
#include "runtime/runtime.hpp"

namespace quillmere::runtime::detail {

namespace {

// The completion of a blocking job: the failure, if any, handed back to the
// task on its own executor (never resumed on the blocking thread itself).
template <class Handler>
void complete(Handler handler, std::optional<TaskError> failure) {
  auto executor = asio::get_associated_executor(handler);
  asio::post(executor, [handler = std::move(handler), failure = std::move(failure)]() mutable {
    std::move(handler)(std::move(failure));
  });
}

}  // namespace

Task<std::optional<TaskError>> run_on_blocking_pool(MoveOnlyFunction<void()> work) {
  Runtime* runtime = Runtime::current();
  if (runtime == nullptr) co_return TaskError{"blocking work was started outside a runtime"};
  // run_blocking's contract: inline on a block_on thread, else the pool.
  if (Runtime::driving_block_on()) {
    std::optional<TaskError> failure;
    try {
      work();
    } catch (...) {
      failure = TaskError{exception_text(std::current_exception())};
    }
    co_return failure;
  }
  BlockingPool& pool = runtime->blocking_pool();
  auto hand_to_pool = [&pool, &work](auto handler) {
    pool.submit([handler = std::move(handler), &work](std::optional<std::string> refused) mutable {
      if (refused) return complete(std::move(handler), TaskError{std::move(*refused)});
      std::optional<TaskError> failure;
      try {
        work();
      } catch (...) {
        failure = TaskError{exception_text(std::current_exception())};
      }
      complete(std::move(handler), std::move(failure));
    });
  };
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>, void(std::optional<TaskError>)>(
      std::move(hand_to_pool), asio::use_awaitable);
}

}  // namespace quillmere::runtime::detail
