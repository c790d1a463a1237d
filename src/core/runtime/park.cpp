#include "runtime/park.hpp"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

namespace quillmere::runtime {

Task<void> park(MoveOnlyFunction<void(Wake)> on_park) {
  auto initiate = [&on_park](auto handler) {
    on_park(Wake([handler = std::move(handler)]() mutable {
      auto executor = asio::get_associated_executor(handler);
      asio::post(executor, std::move(handler));
    }));
  };
  co_await asio::async_initiate<const asio::use_awaitable_t<>, void()>(std::move(initiate), asio::use_awaitable);
}

}  // namespace quillmere::runtime
