#include "tokens/zeroed_pages.hpp"

#include <sys/mman.h>

#include <utility>

namespace quillmere::tokens {

ZeroedPages::ZeroedPages(std::size_t size) {
  if (size == 0) return;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#if defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (mapping == MAP_FAILED) return;
  madvise(mapping, size, MADV_HUGEPAGE);
  madvise(mapping, size, MADV_POPULATE_WRITE);
#else
#ifdef MAP_POPULATE
  flags |= MAP_POPULATE;
#endif
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (mapping == MAP_FAILED) return;
#endif
  data_ = mapping;
  size_ = size;
}

ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroedPages& ZeroedPages::operator=(ZeroedPages&& other) noexcept {
  ZeroedPages taken(std::move(other));  // the old block leaves with taken
  std::swap(data_, taken.data_);
  std::swap(size_, taken.size_);
  return *this;
}

ZeroedPages::~ZeroedPages() {
  if (data_) munmap(data_, size_);
}

}  // namespace quillmere::tokens
