// Token counting: throughput on real text, the one-long-piece worst case,
// texts of one kind each, the first load of an encoding, and batch scaling.
//
// The corpus is gathered by bench/tokens/corpus.mjs (bench/tokens/compare.mjs
// runs it and compares with other tokenizers); without it the corpus cases
// are skipped. QUILL_TOKENS_CORPUS may name another corpus file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tokens/count_tokens.hpp"
#include "tokens/encoding_registry.hpp"

namespace {

using namespace quillmere::tokens;

const std::string kSourceDir = QUILL_SOURCE_DIR;

struct Corpus {
  std::vector<std::string> docs;
  std::size_t bytes = 0;
};

const Corpus& corpus() {
  static const Corpus loaded = [] {
    Corpus c;
    const char* path = std::getenv("QUILL_TOKENS_CORPUS");
    std::ifstream in(path ? path : kSourceDir + "/bench/tokens/corpus/docs.bin", std::ios::binary);
    std::string header;
    while (std::getline(in, header)) {
      std::string doc(std::stoul(header), '\0');
      in.read(doc.data(), static_cast<std::streamsize>(doc.size()));
      c.bytes += doc.size();
      c.docs.push_back(std::move(doc));
    }
    return c;
  }();
  return loaded;
}

void setup(const benchmark::State&) { set_encoding_directory(kSourceDir + "/python/quillmere_ai/encodings"); }

const char* model_for(std::int64_t encoding) { return encoding == 0 ? "gpt-4" : "gpt-4o"; }
const char* label_for(std::int64_t encoding) { return encoding == 0 ? "cl100k_base" : "o200k_base"; }

// One thread, document by document, as a caller counting its texts would.
void BM_Corpus(benchmark::State& state) {
  const Corpus& c = corpus();
  if (c.docs.empty()) {
    state.SkipWithError("no corpus: run node bench/tokens/corpus.mjs first");
    return;
  }
  const char* model = model_for(state.range(0));
  std::size_t tokens = 0;
  for (auto _ : state) {
    tokens = 0;
    for (const std::string& doc : c.docs) tokens += count_tokens(doc, model).value();
    benchmark::DoNotOptimize(tokens);
  }
  state.SetLabel(label_for(state.range(0)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_Corpus)->Setup(setup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

// One piece of n identical letters: the merge's worst case.
void BM_IdenticalLetters(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(1)), 'a');
  const char* model = model_for(state.range(0));
  std::size_t tokens = 0;
  for (auto _ : state) {
    tokens = count_tokens(text, model).value();
    benchmark::DoNotOptimize(tokens);
  }
  state.SetLabel(label_for(state.range(0)));
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_IdenticalLetters)
    ->Setup(setup)
    ->ArgsProduct({{0, 1}, {10000, 100000, 200000, 1000000}})
    ->Unit(benchmark::kMillisecond);

// Texts of one kind each, at growing sizes: the inputs that defeat the piece
// cache or make one huge piece. Each kind's time at 1 MB and its growth from
// 256 kB to 1 MB (an exponent above about 1.08 grows faster than n log n)
// are what to watch. bench/tokens/input_classes.py prints them as a table.
enum InputClass : std::int64_t {
  kRandomLower,    // one piece of random a-z
  kRandomLetters,  // random A-Za-z: o200k cuts it at case changes
  kSameLetter,     // 'a' * n
  kSpaces,         // ' ' * n: one white-space piece
  kNewlines,       // '\n' * n
  kPunctuation,    // random ASCII punctuation: one piece
  kDigits,         // random digits: pieces of three
  kRandomBytes,    // any byte, mostly invalid UTF-8
  kCjk,            // random CJK ideographs: one piece
  kBase64,         // random A-Za-z0-9+/
  kInputClassCount,
};
const char* const kInputClassNames[] = {"random_lower", "random_letters", "same_letter", "spaces",  "newlines",
                                        "punctuation",  "digits",         "random_bytes", "cjk",    "base64"};

// variant: another text of the same kind and size for each value.
std::string make_input(std::int64_t kind, std::size_t n, std::uint64_t variant = 0) {
  std::mt19937_64 gen(static_cast<std::uint64_t>(kind) * 7919 + 1 + variant * 104729);
  const auto from = [&](std::string_view alphabet) {
    std::string s(n, ' ');
    for (char& c : s) c = alphabet[gen() % alphabet.size()];
    return s;
  };
  switch (kind) {
    case kRandomLower: return from("abcdefghijklmnopqrstuvwxyz");
    case kRandomLetters: return from("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    case kSameLetter: return std::string(n, 'a');
    case kSpaces: return std::string(n, ' ');
    case kNewlines: return std::string(n, '\n');
    case kPunctuation: return from("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    case kDigits: return from("0123456789");
    case kRandomBytes: {
      std::string s(n, '\0');
      for (char& c : s) c = static_cast<char>(gen());
      return s;
    }
    case kCjk: {
      std::string s;
      while (s.size() + 3 <= n) {
        const auto cp = static_cast<std::uint32_t>(0x4E00 + gen() % 0x5000);
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
      }
      return s;
    }
    case kBase64: return from("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
  }
  return {};
}

void BM_InputClass(benchmark::State& state) {
  const std::int64_t kind = state.range(1);
  const std::string text = make_input(kind, static_cast<std::size_t>(state.range(2)));
  const char* model = model_for(state.range(0));
  std::size_t tokens = 0;
  for (auto _ : state) {
    tokens = count_tokens(text, model).value();
    benchmark::DoNotOptimize(tokens);
  }
  state.SetLabel(std::string(label_for(state.range(0))) + " " + kInputClassNames[kind]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_InputClass)
    ->Setup(setup)
    ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, kInputClassCount - 1, 1), {1 << 16, 1 << 18, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

// The same kinds, a new text for every count: BM_InputClass counts one text
// again, so below the piece cache's size its pieces are found there, which
// a text of many distinct short pieces (random letters, base64) makes look
// like growth faster than n log n.
void BM_InputClassFresh(benchmark::State& state) {
  const std::int64_t kind = state.range(1);
  const auto n = static_cast<std::size_t>(state.range(2));
  const char* model = model_for(state.range(0));
  std::uint64_t variant = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string text = make_input(kind, n, ++variant);
    state.ResumeTiming();
    benchmark::DoNotOptimize(count_tokens(text, model).value());
  }
  state.SetLabel(std::string(label_for(state.range(0))) + " " + kInputClassNames[kind]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_InputClassFresh)
    ->Setup(setup)
    ->ArgsProduct({{0, 1}, {kRandomLower, kRandomLetters, kBase64}, {1 << 16, 1 << 18, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

// The first count of a process, which loads the encoding. Meaningful only as
// the first benchmark of its process: run it alone, one encoding per process
// (bench/tokens/compare.mjs does).
void BM_FirstUse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(count_tokens("hello world", model_for(state.range(0))).value());
  state.SetLabel(label_for(state.range(0)));
}
BENCHMARK(BM_FirstUse)->Setup(setup)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A fresh load: read and hash the files, parse the rank table.
void BM_Load(benchmark::State& state) {
  const std::string directory = kSourceDir + "/python/quillmere_ai/encodings";
  for (auto _ : state) {
    auto encoding = load_encoding(directory, label_for(state.range(0)));
    if (!encoding) {
      state.SkipWithError(encoding.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(encoding->get());
  }
  state.SetLabel(label_for(state.range(0)));
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10,000 texts (the corpus cut into pieces of about 2 kB) in one batch call;
// run under taskset with fewer cores to see the scaling.
void BM_Batch(benchmark::State& state) {
  const Corpus& c = corpus();
  if (c.docs.empty()) {
    state.SkipWithError("no corpus: run node bench/tokens/corpus.mjs first");
    return;
  }
  static const std::vector<std::string_view> texts = [&] {
    std::vector<std::string_view> out;
    for (const std::string& doc : c.docs) {
      std::size_t pos = 0;
      while (pos < doc.size() && out.size() < 10000) {
        std::size_t end = std::min(doc.size(), pos + 2000);
        while (end < doc.size() && (static_cast<unsigned char>(doc[end]) & 0xC0) == 0x80) ++end;  // whole characters
        out.push_back(std::string_view(doc).substr(pos, end - pos));
        pos = end;
      }
    }
    return out;
  }();
  std::size_t bytes = 0;
  for (std::string_view t : texts) bytes += t.size();
  const char* model = model_for(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(count_tokens_batch(texts, model).value());
  state.SetLabel(std::string(label_for(state.range(0))) + ", " + std::to_string(texts.size()) + " texts");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Batch)->Setup(setup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
