#pragma once
// Zeroed working memory for one large computation, asked for in 2 MB pages
// where the system offers them: the long-piece merge reaches all over
// arrays of many megabytes, and with 4 kB pages most of its reads also
// missed the address cache. Pages are made resident only when touched.
#include <cstddef>

namespace quillmere::tokens {

class ScratchPages {
 public:
  explicit ScratchPages(std::size_t size);  // data() is null if the memory cannot be had
  ScratchPages(const ScratchPages&) = delete;
  ScratchPages& operator=(const ScratchPages&) = delete;
  ~ScratchPages();

  void* data() const { return data_; }

 private:
  void* mapping_ = nullptr;
  std::size_t mapped_ = 0;
  void* data_ = nullptr;
};

}  // namespace quillmere::tokens
