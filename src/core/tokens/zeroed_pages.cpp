#include "tokens/zeroed_pages.hpp"

#include <sys/mman.h>

#include <utility>

namespace quillmere::tokens {
namespace {

#ifdef MAP_POPULATE
constexpr int kPopulate = MAP_POPULATE;
#else
constexpr int kPopulate = 0;
#endif

// Zeroed anonymous memory; null when the system refuses it.
void* map_zeroed(std::size_t size, int extra_flags) {
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | extra_flags, -1, 0);
  return mapping == MAP_FAILED ? nullptr : mapping;
}

}  // namespace

ZeroedPages::ZeroedPages(std::size_t size) {
  if (size == 0) return;
#if defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
  // Huge pages are asked for before the pages are made resident: populated
  // first, they would stay 4 kB pages.
  void* mapping = map_zeroed(size, 0);
  if (mapping != nullptr) {
    madvise(mapping, size, MADV_HUGEPAGE);
    if (madvise(mapping, size, MADV_POPULATE_WRITE) != 0) {
      // A kernel older than these headers (before 5.14) refuses the advice:
      // populate the old way rather than fault the pages in one by one.
      munmap(mapping, size);
      mapping = map_zeroed(size, kPopulate);
    }
  }
#else
  void* mapping = map_zeroed(size, kPopulate);
#endif
  if (mapping == nullptr) return;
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
