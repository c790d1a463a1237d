#pragma once
// A whole file's bytes, read-only. Mapped into memory where possible, which
// spares copying a rank table file and zero-filling a buffer for it; read
// into memory otherwise.
#include <cstddef>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quillmere::tokens {

class MappedFile {
 public:
  // Fails with "cannot read PATH: REASON".
  static Result<MappedFile, std::string> open(const std::string& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) = delete;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::string_view bytes() const { return mapping_ ? std::string_view(static_cast<const char*>(mapping_), size_) : copy_; }

 private:
  MappedFile() = default;
  void* mapping_ = nullptr;
  std::size_t size_ = 0;
  std::string copy_;  // when the file could not be mapped
};

}  // namespace quillmere::tokens
