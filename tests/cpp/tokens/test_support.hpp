#pragma once
// Shared by the token tests: where the shipped data lives, and the reference
// vectors generated with the reference tokenizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tokens/count_tokens.hpp"
#include "tokens/encoding_registry.hpp"

namespace quillmere::tokens::testing {

inline const std::string kSourceDir = QUILL_SOURCE_DIR;
inline const std::string kEncodingDir = kSourceDir + "/python/quillmere_ai/encodings";
inline const std::vector<std::string> kEncodingNames = {"r50k_base", "p50k_base", "p50k_edit", "cl100k_base",
                                                        "o200k_base"};

// Every test program reads the shipped data from the source tree.
class UseShippedEncodings : public ::testing::Environment {
 public:
  void SetUp() override { set_encoding_directory(kEncodingDir); }
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::string decode_base64(const std::string& in) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : in) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<std::uint32_t>(kAlphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

struct ReferenceCase {
  std::string text;
  std::vector<std::size_t> counts;  // in the order of kEncodingNames
};

// Reads tests/data/tokens/reference_vectors.txt (see make_vectors.mjs there).
inline std::vector<ReferenceCase> reference_cases() {
  std::istringstream in(read_file(kSourceDir + "/tests/data/tokens/reference_vectors.txt"));
  std::vector<ReferenceCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "encodings") {
      std::vector<std::string> names;
      for (std::string name; fields >> name;) names.push_back(name);
      EXPECT_EQ(names, kEncodingNames);
      continue;
    }
    if (kind != "text" && kind != "repeat") continue;
    ReferenceCase c;
    std::size_t repeat = 1;
    if (kind == "repeat") fields >> repeat;
    std::string encoded;
    fields >> encoded;
    const std::string unit = encoded == "-" ? "" : decode_base64(encoded);
    for (std::size_t i = 0; i < repeat; ++i) c.text += unit;
    for (std::size_t n; fields >> n;) c.counts.push_back(n);
    EXPECT_EQ(c.counts.size(), kEncodingNames.size()) << line.substr(0, 80);
    cases.push_back(std::move(c));
  }
  return cases;
}

// A printable excerpt of a text for failure messages.
inline std::string excerpt(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 60)) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out.push_back(static_cast<char>(c));
  }
  return "\"" + out + (text.size() > 60 ? "\"..." : "\"") + " (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace quillmere::tokens::testing
