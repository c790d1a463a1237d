#pragma once
// Core operations report failures as values, never as exceptions across the
// core's boundary: every fallible operation returns Result<T, SomeError>.
#include <expected>

namespace quillmere {

template <class T, class E>
using Result = std::expected<T, E>;

template <class E>
using Failure = std::unexpected<E>;

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  return std::unexpected<std::decay_t<E>>(std::forward<E>(error));
}

}  // namespace quillmere
