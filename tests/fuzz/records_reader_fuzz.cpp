// libFuzzer target for the records' JSON reader. Any input must either read
// as a record that writes and reads back to the same text, or fail with an
// error whose place lies inside the input; anything else aborts.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/json_form.hpp"

namespace {

using namespace quillmere;

bool place_inside(std::string_view text, const json::ReadError& e) {
  size_t line = 1, line_start = 0;
  for (size_t i = 0; i < text.size() && line < e.line; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  size_t line_end = text.find('\n', line_start);
  size_t length = (line_end == std::string_view::npos ? text.size() : line_end) - line_start;
  return line == e.line && e.column <= length;
}

template <class Read>
void check(std::string_view text, Read read) {
  auto result = read(text);
  if (!result) {
    if (result.error().message.empty() || !place_inside(text, result.error())) std::abort();
    return;
  }
  std::string written = records::to_json(*result);
  auto again = read(written);
  if (!again || records::to_json(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check(text, records::decision_from_json);
  check(text, records::snapshot_from_json);
  return 0;
}
