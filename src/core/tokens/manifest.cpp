#include "tokens/manifest.hpp"

#include <charconv>
#include <cstdint>

namespace quillmere::tokens {

Result<std::vector<EncodingSpec>, std::string> parse_manifest(std::string_view text) {
  std::vector<EncodingSpec> specs;
  std::size_t line_number = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    ++line_number;
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;

    const auto bad = [&](std::string_view why) {
      return fail("line " + std::to_string(line_number) + ": " + std::string(why));
    };
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 1 == line.size()) return bad("expected \"key value\"");
    const std::string_view key = line.substr(0, space);
    const std::string_view value = line.substr(space + 1);
    if (key == "encoding") {
      specs.push_back(EncodingSpec{.name = std::string(value)});
      continue;
    }
    if (specs.empty()) return bad("comes before any \"encoding\" line");
    EncodingSpec& spec = specs.back();
    if (key == "ranks") {
      if (value.find('/') != std::string_view::npos || value.find('\\') != std::string_view::npos || value == "..")
        return bad("a rank file must lie in the manifest's own folder");
      spec.ranks_file = value;
    } else if (key == "sha256") {
      spec.sha256 = value;
    } else if (key == "pattern") {
      spec.pattern = value;
    } else if (key == "special") {
      // "special TEXT RANK": the rank is the token's id, which counting does not need.
      const std::size_t split = value.rfind(' ');
      std::uint32_t rank = 0;
      const char* end = value.data() + value.size();
      if (split == std::string_view::npos || split == 0 ||
          std::from_chars(value.data() + split + 1, end, rank).ptr != end)
        return bad("expected \"special TEXT RANK\"");
      spec.special_tokens.emplace_back(value.substr(0, split));
    } else {
      return bad("unknown key \"" + std::string(key) + "\"");
    }
  }
  for (const EncodingSpec& spec : specs)
    if (spec.ranks_file.empty() || spec.sha256.empty() || spec.pattern.empty())
      return fail("encoding " + spec.name + " lacks its ranks, sha256 or pattern line");
  return specs;
}

}  // namespace quillmere::tokens
