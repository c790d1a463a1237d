#include "tokens/count_tokens.hpp"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "tokens/encoding_registry.hpp"
#include "util/thread_name.hpp"

namespace quillmere::tokens {

namespace {

// Below this many bytes in all, a batch is counted on the calling thread:
// starting a thread costs about as much as counting a few kilobytes.
constexpr std::size_t kParallelMinBytes = 256 * 1024;
// Each thread started should have at least this much text to count.
constexpr std::size_t kBytesPerThread = 128 * 1024;
// Texts are handed out in chunks of this many, so a thread that drew long
// texts does not hold up the others.
constexpr std::size_t kChunk = 16;

constexpr std::string_view kOutOfMemory = "out of memory while counting tokens";

// The helper threads of a large batch (see the table in runtime/runtime.hpp).
constexpr std::string_view kHelperThreadName = "quillmere-tokens";

// The cores this process may run on: its affinity mask where the system has
// one (so a process pinned to fewer cores starts fewer threads), else all.
std::size_t usable_cores() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t thread_count_for(const std::vector<std::string_view>& texts) {
  std::size_t bytes = 0;
  for (std::string_view text : texts) bytes += text.size();
  if (bytes < kParallelMinBytes || texts.size() < 2) return 1;
  const std::size_t cores = usable_cores();
  return std::min({cores, bytes / kBytesPerThread, (texts.size() + kChunk - 1) / kChunk});
}

}  // namespace

Result<std::size_t, std::string> count_tokens(std::string_view text, std::optional<std::string_view> model) {
  auto encoding = encoding_by_name(encoding_name_for_model(model));
  if (!encoding) return fail(encoding.error());
  try {
    return (*encoding)->count(text);
  } catch (const std::bad_alloc&) {
    return fail(std::string(kOutOfMemory));
  }
}

Result<std::vector<std::size_t>, std::string> count_tokens_batch(const std::vector<std::string_view>& texts,
                                                                   std::optional<std::string_view> model) {
  auto loaded = encoding_by_name(encoding_name_for_model(model));
  if (!loaded) return fail(loaded.error());
  const Encoding& encoding = **loaded;
  try {
    std::vector<std::size_t> counts(texts.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> out_of_memory{false};
    // Every thread, the caller's included, takes chunks until none are left;
    // each count lands at its text's index, so the order is the input's.
    const auto work = [&]() noexcept {
      try {
        for (;;) {
          const std::size_t first = next.fetch_add(kChunk, std::memory_order_relaxed);
          if (first >= texts.size()) return;
          const std::size_t last = std::min(first + kChunk, texts.size());
          for (std::size_t i = first; i < last; ++i) counts[i] = encoding.count(texts[i]);
        }
      } catch (const std::bad_alloc&) {
        out_of_memory.store(true);
        next.store(texts.size());
      }
    };
    const std::size_t threads = thread_count_for(texts);
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    for (std::size_t i = 1; i < threads; ++i) {
      try {
        helpers.emplace_back([&work] {
          util::name_current_thread(kHelperThreadName);
          work();
        });
      } catch (const std::system_error&) {
        break;  // the threads that did start, and this one, share the work
      }
    }
    // Nothing from here to the joins can throw: work() is noexcept.
    work();
    for (std::thread& helper : helpers) helper.join();
    if (out_of_memory.load()) return fail(std::string(kOutOfMemory));
    return counts;
  } catch (const std::bad_alloc&) {
    return fail(std::string(kOutOfMemory));
  }
}

}  // namespace quillmere::tokens
