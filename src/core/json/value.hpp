#pragma once
// The dynamic JSON value that holds free-form data of the records: input and
// output values, model parameters, metadata maps.
//
// A number is exactly one of an unsigned 64-bit integer, a signed 64-bit
// integer (used only for negative values by the Python conversion) or a finite
// 64-bit float. Objects are kept sorted by their keys' bytes (json/key_order.hpp)
// in a flat map (json/flat_map.hpp), so every walk over an object and every
// text written from it comes out in ascending key order.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "json/flat_map.hpp"

namespace quillmere::json {

class Value;
using Array = std::vector<Value>;
using Object = FlatMap<Value>;

class Value {
 public:
  using Storage = std::variant<std::nullptr_t, bool, uint64_t, int64_t, double, std::string, Array, Object>;

  Value() : v_(nullptr) {}
  Value(std::nullptr_t) : v_(nullptr) {}
  Value(bool b) : v_(b) {}
  Value(uint64_t u) : v_(u) {}
  Value(int64_t i) : v_(i) {}
  Value(int i) : v_(static_cast<int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(v_); }
  bool is_bool() const { return std::holds_alternative<bool>(v_); }
  bool is_u64() const { return std::holds_alternative<uint64_t>(v_); }
  bool is_i64() const { return std::holds_alternative<int64_t>(v_); }
  bool is_f64() const { return std::holds_alternative<double>(v_); }
  bool is_number() const { return is_u64() || is_i64() || is_f64(); }
  bool is_string() const { return std::holds_alternative<std::string>(v_); }
  bool is_array() const { return std::holds_alternative<Array>(v_); }
  bool is_object() const { return std::holds_alternative<Object>(v_); }

  bool as_bool() const { return std::get<bool>(v_); }
  uint64_t as_u64() const { return std::get<uint64_t>(v_); }
  int64_t as_i64() const { return std::get<int64_t>(v_); }
  double as_f64() const { return std::get<double>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  std::string& as_string() { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }

  const Storage& storage() const { return v_; }
  Storage& storage() { return v_; }

  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  Storage v_;
};

}  // namespace quillmere::json
