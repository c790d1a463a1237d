#pragma once
// Core operations report failures as values, never as exceptions across the
// core's boundary: every fallible operation returns Result<T, SomeError>.
#include <expected>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 180000
#include "util/expected_fallback.hpp"
#endif

namespace quillmere {

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 180000
template <class T, class E>
using Result = detail::Expected<T, E>;
#else
template <class T, class E>
using Result = std::expected<T, E>;
#endif

template <class E>
using Failure = std::unexpected<E>;

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  return std::unexpected<std::decay_t<E>>(std::forward<E>(error));
}

}  // namespace quillmere
