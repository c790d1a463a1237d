#pragma once
// The memory form of one Python object of a module class: the interpreter's
// header, the class's value held inline, and a borrow counter.
//
// The counter lets a call read the value while another call of the same
// thread (reached re-entrantly, e.g. from an __index__ that calls back into
// the module) cannot change it: 0 is free, n is n shared borrows, all ones is
// one exclusive borrow.
#include <Python.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

namespace quillmere::python {

using BorrowCounter = std::atomic<uintptr_t>;
inline constexpr uintptr_t kExclusiveBorrow = std::numeric_limits<uintptr_t>::max();

template <class T>
struct Instance {
  PyObject header;
  T value;
  BorrowCounter borrows;
};

template <class T>
Instance<T>* instance_of(PyObject* object) {
  return reinterpret_cast<Instance<T>*>(object);
}

// A shared borrow of an object's value for the length of one call.
template <class T>
class SharedBorrow {
 public:
  explicit SharedBorrow(Instance<T>* instance) : instance_(instance) {}
  SharedBorrow(SharedBorrow&& other) noexcept : instance_(std::exchange(other.instance_, nullptr)) {}
  SharedBorrow(const SharedBorrow&) = delete;
  ~SharedBorrow() {
    if (instance_) instance_->borrows.fetch_sub(1, std::memory_order_release);
  }
  const T& operator*() const { return instance_->value; }
  const T* operator->() const { return &instance_->value; }
  PyObject* object() const { return &instance_->header; }

 private:
  Instance<T>* instance_;
};

// The exclusive borrow a builder takes to change the value in place.
template <class T>
class ExclusiveBorrow {
 public:
  explicit ExclusiveBorrow(Instance<T>* instance) : instance_(instance) {}
  ExclusiveBorrow(ExclusiveBorrow&& other) noexcept : instance_(std::exchange(other.instance_, nullptr)) {}
  ExclusiveBorrow(const ExclusiveBorrow&) = delete;
  ~ExclusiveBorrow() {
    if (instance_) instance_->borrows.store(0, std::memory_order_release);
  }
  T& operator*() const { return instance_->value; }
  T* operator->() const { return &instance_->value; }
  PyObject* object() const { return &instance_->header; }

 private:
  Instance<T>* instance_;
};

inline bool try_borrow_shared(BorrowCounter& counter) {
  uintptr_t seen = counter.load(std::memory_order_relaxed);
  while (seen != kExclusiveBorrow) {
    if (counter.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire, std::memory_order_relaxed)) return true;
  }
  return false;
}

inline bool try_borrow_exclusive(BorrowCounter& counter) {
  uintptr_t expected = 0;
  return counter.compare_exchange_strong(expected, kExclusiveBorrow, std::memory_order_acquire,
                                         std::memory_order_relaxed);
}

}  // namespace quillmere::python
