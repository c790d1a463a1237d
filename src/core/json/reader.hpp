#pragma once
// A single-pass JSON reader over UTF-8 input: the cursor, the tokens and the
// error places that the typed readers (json/typed_read.hpp) build records on.
//
// Every function returns false (or -1) after recording the one error of the
// read; callers then stop and hand the error up. An error's place is a byte
// offset. Syntax errors know it when they occur: fail_here() places it just
// before the current byte, fail_at_peek() just after it. Errors about values
// (wrong kind, missing field, bad UUID ...) are raised unplaced and placed by
// the innermost value reader that returns them, at the offset where that
// reader stopped, so that a message points just behind the offending value.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/byte_scan.hpp"
#include "json/read_error.hpp"
#include "json/value.hpp"
#include "util/result.hpp"

namespace quillmere::json {

// A number as the reader classifies it: integers without fraction or exponent
// are U64 (0 and up) or I64 (negative); all else, minus zero included, F64.
struct Number {
  enum class Kind { U64, I64, F64 };
  Kind kind = Kind::U64;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;
  // An integer without fraction or exponent beyond both 64-bit ranges: held
  // as F64, yet to an integer field it is a value out of range, not a float.
  bool wide_integer = false;
  // The number as written; lives as long as the reader's input.
  std::string_view text;

  double as_double() const;
  // The 32-bit float nearest to the number as written (rounding the 64-bit
  // value once more could land on the other side of a halfway point).
  float as_float() const;
  // "integer `5`", "floating point `1.5`": how error messages name it.
  std::string describe() const;
};

class Reader {
 public:
  static constexpr int kEnd = -1;
  // Levels of arrays and objects a document may open: 127 are read, the 128th is refused.
  static constexpr int kNestingBudget = 128;
  static constexpr int kMaxLevels = kNestingBudget - 1;

  explicit Reader(std::string_view input) : data_(input.data()), size_(input.size()) {}

  // The current byte, or kEnd.
  int peek() const { return pos_ < size_ ? static_cast<unsigned char>(data_[pos_]) : kEnd; }
  // Skips space, tab, line feed and carriage return, then peeks.
  int peek_token() {
    while (pos_ < size_) {
      char c = data_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++pos_;
    }
    return kEnd;
  }
  void eat() { ++pos_; }

  bool fail_here(std::string_view message);
  bool fail_at_peek(std::string_view message);
  bool fail_unplaced(std::string message);
  // Places an unplaced error at the current offset; placed errors keep theirs.
  void place_error();
  ReadError error() const;

  // Call before eating '[' or '{'; false when the budget is spent.
  bool enter();
  void leave() { ++depth_left_; }

  // The rest of null, true or false, after its first letter was eaten.
  bool read_ident(std::string_view rest);
  // A string's contents after its opening quote, escapes decoded and checked
  // to be valid UTF-8. The view lives until the next string is read.
  bool read_string_body(std::string_view& out) {
    // Most strings (keys, names, short values) are plain ASCII that ends
    // within the next sixteen bytes: one chunk test reads them.
    if (size_ - pos_ >= 16) {
      const detail::ChunkMasks m = detail::chunk_masks(data_ + pos_);
      if (m.stop) {
        const size_t length = static_cast<size_t>(std::countr_zero(m.stop));
        if (data_[pos_ + length] == '"' && !(m.high & ((m.stop & (0u - m.stop)) - 1))) {
          out = std::string_view(data_ + pos_, length);
          pos_ += length + 1;
          return true;
        }
      }
    }
    return scan_string(true, out);
  }
  // A number starting at '-' or a digit.
  bool read_number(Number& out);
  // Any JSON value; arrays and objects take from the nesting budget.
  bool read_value(Value& out);
  // A well-formed value of any depth, discarded without touching the budget.
  bool skip_value();
  // The offset of the current byte, and the input from an earlier offset up
  // to it: the text of a value just skipped, to be read again on its own.
  size_t offset() const { return pos_; }
  std::string_view input_since(size_t start) const { return std::string_view(data_ + start, pos_ - start); }

  // Inside an array: 1 when an element follows, 0 at the closing bracket
  // (left unread), -1 on error. `first` starts true for each array.
  int next_element(bool& first) {
    // The compact text the writer makes: the value right after `[` or `,`.
    if (pos_ + 1 < size_) {
      const char c = data_[pos_];
      if (first ? c != ']' && !is_space(c) : c == ',' && data_[pos_ + 1] != ']' && !is_space(data_[pos_ + 1])) {
        pos_ += !first;
        first = false;
        return 1;
      }
    }
    return next_element_slow(first);
  }
  // Inside an object: 1 with the next key read (a view as from
  // read_string_body), 0 at the closing brace (left unread), -1 on error.
  int next_key(bool& first, std::string_view& key) {
    // The compact text the writer makes: the key right after `{` or `,`.
    if (pos_ + 1 < size_ && (first ? data_[pos_] == '"' : data_[pos_] == ',' && data_[pos_ + 1] == '"')) {
      pos_ += first ? 1 : 2;
      first = false;
      return read_string_body(key) ? 1 : -1;
    }
    return next_key_slow(first, key);
  }
  bool expect_colon() {
    if (pos_ < size_ && data_[pos_] == ':') {
      ++pos_;
      return true;
    }
    return expect_colon_slow();
  }
  // The closing bracket or brace after the members. When the body failed
  // they only move past it, so that an unplaced error lands behind it.
  bool end_array(bool body_ok) {
    if (body_ok && pos_ < size_ && data_[pos_] == ']') {
      ++pos_;
      return true;
    }
    return end_array_slow(body_ok);
  }
  bool end_object(bool body_ok) {
    if (body_ok && pos_ < size_ && data_[pos_] == '}') {
      ++pos_;
      return true;
    }
    return end_object_slow(body_ok);
  }
  // Only whitespace may follow the document.
  bool end_document();

  // At a value of the wrong kind: reads a scalar (to name it), then records
  // "invalid type: {found}, expected {expected}" placed behind it.
  bool invalid_type(std::string_view expected);

 private:
  static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
  int before_member(char close, bool& first, int& c);
  int next_element_slow(bool& first);
  int next_key_slow(bool& first, std::string_view& key);
  bool expect_colon_slow();
  bool end_array_slow(bool body_ok);
  bool end_object_slow(bool body_ok);
  bool read_escape(char*& o);
  bool read_hex4(uint16_t& out);
  bool skip_string_body();
  bool skip_number();
  bool scan_string(bool decode, std::string_view& out);

  const char* data_;
  size_t size_;
  size_t pos_ = 0;
  int depth_left_ = kNestingBudget;

  std::unique_ptr<char[]> decoded_;  // decoded text of a string with escapes
  size_t decoded_size_ = 0;
  std::vector<char> skip_stack_;

  std::string message_;
  size_t error_offset_ = 0;
  bool placed_ = false;
};

// A whole document holding one JSON value.
Result<Value, ReadError> parse_value(std::string_view text);

}  // namespace quillmere::json
