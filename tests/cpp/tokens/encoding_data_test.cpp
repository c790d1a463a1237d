// The shipped data files, and what loading reports when they are missing or damaged.
#include <filesystem>
#include <thread>

#include "test_support.hpp"
#include "tokens/encoding_registry.hpp"
#include "tokens/manifest.hpp"
#include "tokens/rank_table.hpp"
#include "util/sha256.hpp"

namespace quillmere::tokens {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UseShippedEncodings);

TEST(EncodingData, ShippedRankFilesAreThePublishedOnes) {
  const std::pair<const char*, const char*> published[] = {
      {"r50k_base.tiktoken", "306cd27f03c1a714eca7108e03d66b7dc042abe8c258b44c199a7ed9838dd930"},
      {"p50k_base.tiktoken", "94b5ca7dff4d00767bc256fdd1b27e5b17361d7b8a5f968547f9f23eb70d2069"},
      {"cl100k_base.tiktoken", "223921b76ee99bde995b7ff738513eef100fb51d18c93597a113bcffe865b2a7"},
      {"o200k_base.tiktoken", "446a9538cb6c348e3516120d7c08b09f57c36495e2acfffe59a5bf8b0cfb1a2d"},
  };
  for (const auto& [file, hash] : published) EXPECT_EQ(sha256_hex(read_file(kEncodingDir + "/" + file)), hash) << file;
}

TEST(EncodingData, ManifestDescribesTheFiveEncodings) {
  auto specs = parse_manifest(read_file(kEncodingDir + "/encodings.txt"));
  ASSERT_TRUE(specs.has_value()) << specs.error();
  std::vector<std::string> names;
  for (const EncodingSpec& spec : *specs) names.push_back(spec.name);
  EXPECT_EQ(names, kEncodingNames);
  const std::vector<std::string> p50k_edit = {"<|endoftext|>", "<|fim_prefix|>", "<|fim_middle|>", "<|fim_suffix|>"};
  EXPECT_EQ((*specs)[2].special_tokens, p50k_edit);
  EXPECT_EQ((*specs)[2].ranks_file, "p50k_base.tiktoken");

  // Every encoding loads, and the rank tables hold every single byte.
  for (const std::string& name : kEncodingNames) {
    auto encoding = encoding_by_name(name);
    ASSERT_TRUE(encoding.has_value()) << encoding.error();
    for (int b = 0; b < 256; ++b) {
      const unsigned char byte = static_cast<unsigned char>(b);
      EXPECT_NE((*encoding)->ranks->find(&byte, 1), kNoRank) << name << " byte " << b;
    }
  }
  EXPECT_EQ((*encoding_by_name("p50k_base"))->ranks, (*encoding_by_name("p50k_edit"))->ranks) << "shared table";
}

// In a fresh process, so that the threads really race for the first load.
TEST(EncodingDataDeathTest, FirstUseFromManyThreadsLoadsOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::vector<const Encoding*> seen(8);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
          threads.emplace_back([&seen, i] { seen[i] = encoding_by_name("o200k_base").value_or(nullptr); });
        for (std::thread& thread : threads) thread.join();
        for (const Encoding* e : seen)
          if (e == nullptr || e != seen[0]) std::exit(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

class BrokenData : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quill-tokens-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* file : {"encodings.txt", "cl100k_base.tiktoken"}) fs::copy_file(kEncodingDir + "/" + file, dir_ / file);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& file, const std::string& content) {
    std::ofstream(dir_ / file, std::ios::binary | std::ios::trunc) << content;
  }
  std::string error_of(std::string_view name = "cl100k_base") {
    auto loaded = load_encoding(dir_.string(), name);
    return loaded.has_value() ? "(loaded)" : loaded.error();
  }
  fs::path dir_;
};

TEST_F(BrokenData, CopyLoadsAndCounts) {
  auto loaded = load_encoding(dir_.string(), "cl100k_base");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ((*loaded)->count("hello world<|endoftext|>"), 3u);
}

TEST_F(BrokenData, FailuresAreReportedWithTheFile) {
  EXPECT_NE(error_of("o200k_base").find("o200k_base.tiktoken"), std::string::npos) << error_of("o200k_base");

  std::string ranks = read_file(kEncodingDir + "/cl100k_base.tiktoken");
  ranks[1000] = ranks[1000] == 'A' ? 'B' : 'A';
  write("cl100k_base.tiktoken", ranks);
  EXPECT_NE(error_of().find("corrupt"), std::string::npos) << error_of();

  fs::remove(dir_ / "cl100k_base.tiktoken");
  EXPECT_NE(error_of().find("cannot read"), std::string::npos) << error_of();

  fs::remove(dir_ / "encodings.txt");
  EXPECT_NE(error_of().find("encodings.txt"), std::string::npos) << error_of();
}

TEST_F(BrokenData, ManifestProblems) {
  const std::string manifest = read_file(kEncodingDir + "/encodings.txt");
  std::string other_pattern = manifest;
  other_pattern.replace(other_pattern.find("\\p{N}{1,3}"), 10, "\\p{N}{1,2}");
  write("encodings.txt", other_pattern);
  EXPECT_NE(error_of().find("split pattern"), std::string::npos) << error_of();

  write("encodings.txt", "encoding cl100k_base\nranks ../cl100k_base.tiktoken\n");
  EXPECT_NE(error_of().find("own folder"), std::string::npos) << error_of();

  write("encodings.txt", "ranks x\n");
  EXPECT_NE(error_of().find("line 1"), std::string::npos) << error_of();

  write("encodings.txt", "# nothing\n");
  EXPECT_NE(error_of().find("has no encoding cl100k_base"), std::string::npos) << error_of();
}

TEST(RankTableParse, RejectsMalformedLines) {
  EXPECT_TRUE(RankTable::parse("YQ== 0\nYg== 1\n").has_value());
  EXPECT_TRUE(RankTable::parse("YWI= 7").has_value()) << "last line without newline";
  for (const char* bad : {"YQ==\n", "YQ== x\n", "YQ== 1 2\n", "Y=== 1\n", "YQ 1\n", "YQ== 0\nYQ== 1\n", " 1\n",
                          "YQ== 4294967295\n", "YQ== -1\n"})
    EXPECT_FALSE(RankTable::parse(bad).has_value()) << bad;
  auto table = RankTable::parse("YQ== 0\nYWJjZGVmZ2hpams= 5\nYWJjZGVmZ2g= 6\n");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->find("abcdefghijk"), 5u);
  EXPECT_EQ(table->find("abcdefgh"), 6u);
  EXPECT_EQ(table->find("abcdefghijj"), kNoRank);
  EXPECT_EQ(table->find("b"), kNoRank);
  EXPECT_EQ(table->max_token_length(), 11u);
}

TEST(EncodingDirectory, DefaultsToEncodingsNextToTheProgram) {
  set_encoding_directory("");
  const std::string fallback = encoding_directory();
  set_encoding_directory(kEncodingDir);
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) GTEST_SKIP() << "no /proc/self/exe here";
  EXPECT_EQ(fs::weakly_canonical(fallback), fs::weakly_canonical(self.parent_path() / "encodings"));
  EXPECT_EQ(encoding_directory(), kEncodingDir);
}

}  // namespace
}  // namespace quillmere::tokens
