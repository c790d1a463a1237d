#include "tokens/char_classes.hpp"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace quillmere::tokens {

namespace {

// Expands the runs and shares identical 256-code-point blocks: most of the
// code space is a handful of uniform blocks, so the table stays small (and
// the blocks that real text uses stay in cache).
struct BuiltTable {
  CharClassTable table{};
  std::vector<CharClass> blocks;

  BuiltTable() {
    std::map<std::string, std::uint16_t> seen;
    std::size_t run = 0;
    CharClass block[256];
    for (std::uint32_t first = 0; first < 0x110000; first += 256) {
      for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t cp = first + i;
        while (run + 1 < kCharClassRunCount && kCharClassRuns[run + 1].start <= cp) ++run;
        block[i] = kCharClassRuns[run].cls;
      }
      std::string key(reinterpret_cast<const char*>(block), sizeof block);
      auto [it, added] = seen.emplace(std::move(key), static_cast<std::uint16_t>(seen.size()));
      if (added) blocks.insert(blocks.end(), block, block + 256);
      table.block_of[first >> 8] = it->second;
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
