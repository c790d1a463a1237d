// A bounded, seeded mutation run over the readers: whatever the bytes, a read
// either gives a record that writes and reads back to the same text, or an
// error whose line and column point inside the input. Sanitizer builds of the
// tests turn any memory fault on the way into a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "error_place.hpp"
#include "random_records.hpp"
#include "record_samples.hpp"
#include "records/json_form.hpp"

namespace quillmere::records {
namespace {

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : rng_(seed) {}

  std::string mutate(std::string text, const std::string& other) {
    for (int n = 1 + below(4); n > 0; --n) {
      size_t at = text.empty() ? 0 : below(text.size());
      switch (below(7)) {
        case 0: if (!text.empty()) text[at] = token_byte(); break;
        case 1: text.insert(text.begin() + at, token_byte()); break;
        case 2: text.erase(at, below(16)); break;
        case 3: text.insert(at, text.substr(at, below(64))); break;
        case 4: text.resize(at); break;
        case 5: text.insert(at, other.substr(below(other.size()), below(128))); break;
        default: if (!text.empty()) text[at] = static_cast<char>(rng_()); break;
      }
    }
    return text;
  }

  size_t below(size_t n) { return n == 0 ? 0 : rng_() % n; }

 private:
  char token_byte() {
    static constexpr std::string_view kBytes("{}[],:\"\\ntfrue-+.eE0123456789 \n\t/u\xff\xc3\x80\0", 36);
    return kBytes[below(kBytes.size())];
  }

  std::mt19937_64 rng_;
};

template <class Read>
void check(const std::string& text, Read read) {
  auto result = read(text);
  if (result) {
    std::string written = to_json(*result);
    auto again = read(written);
    ASSERT_TRUE(again) << again.error().display() << "\nfrom: " << text;
    ASSERT_EQ(to_json(*again), written);
  } else {
    ASSERT_FALSE(result.error().message.empty());
    ASSERT_TRUE(testing::is_place_in(text, result.error())) << result.error().display() << "\nin: " << text;
  }
}

TEST(ReaderMutation, EveryInputReadsOrFailsWithAPlace) {
  testing::RandomRecords random(99);
  std::vector<std::string> corpus = {to_json(testing::filled_decision())};
  for (int i = 0; i < 8; ++i) corpus.push_back(to_json(random.decision()));
  for (int i = 0; i < 4; ++i) corpus.push_back(to_json(random.snapshot()));
  corpus.push_back(R"([{"snapshot_id":"67e5504410b1426f9247bb680e5fe0c8","timestamp":"2025-01-02t03:04:05+01:00",)"
                   R"("schema_version":"1","sdk_version":"2"},[],{"Batch":null}])");

  Mutator mutator(12345);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  size_t runs = 0;
  while (std::chrono::steady_clock::now() < deadline && runs < 400'000) {
    for (int k = 0; k < 64; ++k, ++runs) {
      const std::string& base = corpus[mutator.below(corpus.size())];
      const std::string& other = corpus[mutator.below(corpus.size())];
      std::string text = mutator.mutate(base, other);
      ASSERT_NO_FATAL_FAILURE(check(text, decision_from_json));
      ASSERT_NO_FATAL_FAILURE(check(text, snapshot_from_json));
      // Mutants that still read are good parents for further mutation.
      if (corpus.size() < 256 && (decision_from_json(text) || snapshot_from_json(text))) corpus.push_back(text);
    }
  }
  EXPECT_GT(runs, 1000u);
}

}  // namespace
}  // namespace quillmere::records
