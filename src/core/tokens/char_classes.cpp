#include "tokens/char_classes.hpp"

#include <array>
#include <vector>

namespace quillmere::tokens {

namespace {

// A block of 256 code points that one run covers entirely shares one block
// per class; only the blocks where a run begins part-way (about 140 of the
// 4,352) get their own. The table stays small, and the blocks that real text
// uses stay in cache.
struct BuiltTable {
  CharClassTable table{};
  std::vector<CharClass> blocks;

  BuiltTable() {
    constexpr std::uint16_t kNone = UINT16_MAX;
    std::array<std::uint16_t, 8> uniform;
    uniform.fill(kNone);
    std::size_t run = 0;  // the run holding the current code point
    for (std::uint32_t first = 0; first < 0x110000; first += 256) {
      while (run + 1 < kCharClassRunCount && kCharClassRuns[run + 1].start <= first) ++run;
      const bool covered = run + 1 == kCharClassRunCount || kCharClassRuns[run + 1].start >= first + 256;
      const CharClass cls = kCharClassRuns[run].cls;
      std::uint16_t& shared = uniform[static_cast<std::size_t>(cls)];
      if (covered && shared != kNone) {
        table.block_of[first >> 8] = shared;
        continue;
      }
      const auto index = static_cast<std::uint16_t>(blocks.size() / 256);
      std::size_t r = run;
      for (std::uint32_t cp = first; cp < first + 256; ++cp) {
        while (r + 1 < kCharClassRunCount && kCharClassRuns[r + 1].start <= cp) ++r;
        blocks.push_back(kCharClassRuns[r].cls);
      }
      if (covered) shared = index;
      table.block_of[first >> 8] = index;
    }
    table.blocks = blocks.data();
  }
};

}  // namespace

const CharClassTable& char_class_table() {
  static const BuiltTable built;
  return built.table;
}

}  // namespace quillmere::tokens
