#pragma once
// The manifest shipped next to the rank files (encodings.txt): for each
// encoding its rank file, that file's SHA-256, its split pattern and its
// special tokens. Lines are "key value"; "encoding NAME" starts an entry;
// '#' starts a comment line.
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quillmere::tokens {

struct EncodingSpec {
  std::string name;
  std::string ranks_file;
  std::string sha256;  // lowercase hex
  std::string pattern;
  std::vector<std::string> special_tokens;
};

Result<std::vector<EncodingSpec>, std::string> parse_manifest(std::string_view text);

}  // namespace quillmere::tokens
