#include "tokens/scratch_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace quillmere::tokens {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

ScratchPages::ScratchPages(std::size_t size) {
  if (size == 0) return;
  // One huge page more than asked, so that the block can start on a huge
  // page's boundary.
  mapped_ = size + kHugePage;
  void* mapping = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return;
  mapping_ = mapping;
  const auto start = (reinterpret_cast<std::uintptr_t>(mapping) + kHugePage - 1) & ~(kHugePage - 1);
  data_ = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
  madvise(data_, size, MADV_HUGEPAGE);  // a hint: without it the block still works
#endif
}

ScratchPages::~ScratchPages() {
  if (mapping_) munmap(mapping_, mapped_);
}

}  // namespace quillmere::tokens
