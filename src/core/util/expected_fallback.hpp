#pragma once
// The part of std::expected that the project uses, for libc++ before 18.
// Those versions keep the has-a-value flag in the tail padding of the stored
// value, where constructing some values (std::optional<enum>, for one)
// overwrites it: a result made with a value then reads as an error. Apple's
// toolchains up to at least Xcode 16 ship such a libc++.
//
// The same interface as std::expected for what the code calls: construction
// from a value or a std::unexpected, has_value/bool, *, ->, value, error,
// value_or and equality.
#include <concepts>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quillmere::detail {

template <class T, class E>
class Expected {
 public:
  using value_type = T;
  using error_type = E;

  Expected()
    requires std::is_default_constructible_v<T>
      : v_(std::in_place_index<0>) {}
  template <class U = T>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, Expected> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t>)
  Expected(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
  // The value built in place from `args`, as std::expected's in_place form.
  template <class... Args>
    requires std::is_constructible_v<T, Args&&...>
  explicit Expected(std::in_place_t, Args&&... args) : v_(std::in_place_index<0>, std::forward<Args>(args)...) {}
  template <class G>
  Expected(const std::unexpected<G>& e) : v_(std::in_place_index<1>, e.error()) {}
  template <class G>
  Expected(std::unexpected<G>&& e) : v_(std::in_place_index<1>, std::move(e).error()) {}
  // From a result of other types; not when T itself can hold that result
  // (a result of a result keeps the inner one whole, as std::expected does).
  template <class U, class G>
    requires(!std::is_same_v<Expected<U, G>, Expected> && std::is_constructible_v<T, const U&> &&
             std::is_constructible_v<E, const G&> && !std::is_constructible_v<T, const Expected<U, G>&>)
  Expected(const Expected<U, G>& other)
      : v_(other ? V(std::in_place_index<0>, *other) : V(std::in_place_index<1>, other.error())) {}
  template <class U, class G>
    requires(!std::is_same_v<Expected<U, G>, Expected> && std::is_constructible_v<T, U &&> &&
             std::is_constructible_v<E, G &&> && !std::is_constructible_v<T, Expected<U, G> &&>)
  Expected(Expected<U, G>&& other)
      : v_(other ? V(std::in_place_index<0>, std::move(*other)) : V(std::in_place_index<1>, std::move(other).error())) {}

  bool has_value() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& operator*() & { return *std::get_if<0>(&v_); }
  const T& operator*() const& { return *std::get_if<0>(&v_); }
  T&& operator*() && { return std::move(*std::get_if<0>(&v_)); }
  T* operator->() { return std::get_if<0>(&v_); }
  const T* operator->() const { return std::get_if<0>(&v_); }
  T& value() & { return checked_value(); }
  const T& value() const& { return const_cast<Expected*>(this)->checked_value(); }
  T&& value() && { return std::move(checked_value()); }
  E& error() & { return *std::get_if<1>(&v_); }
  const E& error() const& { return *std::get_if<1>(&v_); }
  E&& error() && { return std::move(*std::get_if<1>(&v_)); }

  template <class U>
  T value_or(U&& fallback) const& {
    return has_value() ? **this : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U>
  T value_or(U&& fallback) && {
    return has_value() ? std::move(**this) : static_cast<T>(std::forward<U>(fallback));
  }

  friend bool operator==(const Expected& a, const Expected& b)
    requires(std::equality_comparable<T> && std::equality_comparable<E>)
  {
    return a.v_ == b.v_;
  }
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Expected> && std::equality_comparable_with<T, U>)
  friend bool operator==(const Expected& a, const U& value) {
    return a.has_value() && *a == value;
  }
  template <class G>
  friend bool operator==(const Expected& a, const std::unexpected<G>& e) {
    return !a.has_value() && a.error() == e.error();
  }

 private:
  using V = std::variant<T, E>;
  T& checked_value() {
    if (!has_value()) throw std::bad_expected_access<E>(error());
    return *std::get_if<0>(&v_);
  }
  V v_;
};

template <class E>
class Expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Expected() = default;
  template <class G>
  Expected(const std::unexpected<G>& e) : error_(e.error()) {}
  template <class G>
  Expected(std::unexpected<G>&& e) : error_(std::move(e).error()) {}

  bool has_value() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return has_value(); }
  void operator*() const noexcept {}
  void value() const {
    if (error_) throw std::bad_expected_access<E>(*error_);
  }
  E& error() & { return *error_; }
  const E& error() const& { return *error_; }
  E&& error() && { return std::move(*error_); }

  friend bool operator==(const Expected& a, const Expected& b)
    requires std::equality_comparable<E>
  {
    return a.error_ == b.error_;
  }
  template <class G>
  friend bool operator==(const Expected& a, const std::unexpected<G>& e) {
    return a.error_ && *a.error_ == e.error();
  }

 private:
  std::optional<E> error_;
};

}  // namespace quillmere::detail
