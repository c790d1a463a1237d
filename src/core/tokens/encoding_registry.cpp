#include "tokens/encoding_registry.hpp"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "tokens/manifest.hpp"
#include "tokens/mapped_file.hpp"
#include "util/sha256.hpp"

namespace quillmere::tokens {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kManifestFile = "encodings.txt";

struct Slot {
  std::string_view name;
  std::atomic<const Encoding*> loaded{nullptr};
};

// Loaded encodings are never freed: a thread may still be counting while the
// process exits, so nothing is torn down under it.
std::array<Slot, 5> slots{{{"o200k_base"}, {"cl100k_base"}, {"p50k_base"}, {"p50k_edit"}, {"r50k_base"}}};

// Serialises loading and changes of the directory.
std::mutex load_mutex;
std::string directory_override;                                        // guarded by load_mutex
std::map<std::string, std::shared_ptr<const RankTable>> rank_tables;  // by path; guarded by load_mutex

// The folder "encodings" beside the file this code was loaded from: the
// installed package keeps its data there. Made absolute, so that a later
// change of the working directory does not move it.
std::string default_directory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&default_directory), &info) == 0 || info.dli_fname == nullptr)
    return "encodings";
  std::error_code error;
  fs::path file = fs::absolute(info.dli_fname, error);
  if (error) file = info.dli_fname;
  return (file.parent_path() / "encodings").string();
}

// The rank table in path, checked against its published hash; with share,
// one already read from that path is reused. Callers hold load_mutex.
Result<std::shared_ptr<const RankTable>, std::string> rank_table_at(const std::string& path, const std::string& sha256,
                                                                    bool share) {
  if (auto it = rank_tables.find(path); share && it != rank_tables.end()) return it->second;
  auto file = MappedFile::open(path);
  if (!file) return fail(file.error());
  const std::string_view data = file->bytes();
  // Hashing and parsing take similar time: hash on a helper thread while
  // parsing here (or both here if no thread can be started).
  std::string actual;
  std::thread hasher;
  try {
    hasher = std::thread([&] { actual = sha256_hex(data); });
  } catch (const std::system_error&) {
    actual = sha256_hex(data);
  }
  // The hasher reads `data` and writes `actual`: it is joined on every way
  // out of the parse, a failed allocation included.
  struct JoinOnExit {
    std::thread& thread;
    ~JoinOnExit() {
      if (thread.joinable()) thread.join();
    }
  };
  auto table = [&] {
    JoinOnExit join{hasher};
    return RankTable::parse(data);
  }();
  if (actual != sha256) return fail(path + " is corrupt: its SHA-256 is not " + sha256);
  if (!table) return fail(path + ": " + table.error());
  auto shared = std::make_shared<const RankTable>(std::move(*table));
  if (share) rank_tables.emplace(path, shared);
  return shared;
}

// Callers hold load_mutex.
Result<std::unique_ptr<Encoding>, std::string> load_locked(const std::string& directory, std::string_view name,
                                                           bool share_tables) {
  const std::string manifest_path = directory + "/" + std::string(kManifestFile);
  auto manifest = MappedFile::open(manifest_path);
  if (!manifest) return fail("token data: " + manifest.error());
  auto specs = parse_manifest(manifest->bytes());
  if (!specs) return fail("token data: " + manifest_path + ": " + specs.error());
  for (const EncodingSpec& spec : *specs) {
    if (spec.name != name) continue;
    const auto pattern = split_pattern_for(spec.pattern);
    if (!pattern) return fail("token data: encoding " + spec.name + " names a split pattern this build does not know");
    auto ranks = rank_table_at(directory + "/" + spec.ranks_file, spec.sha256, share_tables);
    if (!ranks) return fail("token data: " + ranks.error());
    auto encoding = std::make_unique<Encoding>();
    encoding->name = spec.name;
    encoding->pattern = *pattern;
    encoding->ranks = std::move(*ranks);
    encoding->special_tokens = SpecialTokens(spec.special_tokens);
    return encoding;
  }
  return fail("token data: " + manifest_path + " has no encoding " + std::string(name));
}

}  // namespace

Result<const Encoding*, std::string> encoding_by_name(std::string_view name) {
  Slot* slot = nullptr;
  for (Slot& candidate : slots)
    if (candidate.name == name) slot = &candidate;
  if (!slot) return fail("unknown encoding " + std::string(name));
  if (const Encoding* ready = slot->loaded.load(std::memory_order_acquire)) return ready;

  std::lock_guard lock(load_mutex);
  if (const Encoding* ready = slot->loaded.load(std::memory_order_acquire)) return ready;
  try {
    auto loaded = load_locked(directory_override.empty() ? default_directory() : directory_override, name, true);
    if (!loaded) return fail(loaded.error());
    const Encoding* kept = loaded->release();
    slot->loaded.store(kept, std::memory_order_release);
    return kept;
  } catch (const std::bad_alloc&) {
    return fail("token data: out of memory while loading " + std::string(name));
  }
}

Result<std::unique_ptr<Encoding>, std::string> load_encoding(const std::string& directory, std::string_view name) {
  std::lock_guard lock(load_mutex);
  try {
    return load_locked(directory, name, false);
  } catch (const std::bad_alloc&) {
    return fail("token data: out of memory while loading " + std::string(name));
  }
}

std::string encoding_directory() {
  std::lock_guard lock(load_mutex);
  return directory_override.empty() ? default_directory() : directory_override;
}

void set_encoding_directory(std::string path) {
  std::lock_guard lock(load_mutex);
  directory_override = std::move(path);
}

}  // namespace quillmere::tokens
