#pragma once
// A large block of zeroed memory straight from the operating system. Its
// pages are zero without being written; where the system can, they are made
// resident in one go when the block is made, which is much cheaper than
// faulting in the thousands of pages of a rank table one at a time.
#include <cstddef>

namespace quillmere::tokens {

class ZeroedPages {
 public:
  ZeroedPages() = default;
  explicit ZeroedPages(std::size_t size);  // data() is null if the memory cannot be had
  ZeroedPages(ZeroedPages&& other) noexcept;
  ZeroedPages& operator=(ZeroedPages&& other) noexcept;
  ZeroedPages(const ZeroedPages&) = delete;
  ZeroedPages& operator=(const ZeroedPages&) = delete;
  ~ZeroedPages();

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quillmere::tokens
