// libFuzzer target for the records' JSON reader. Any input must either read
// as a record that writes and reads back to the same text, or fail with an
// error whose place lies inside the input; anything else aborts.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "error_place.hpp"
#include "records/json_form.hpp"

namespace {

using namespace quillmere;

template <class Read>
void check(std::string_view text, Read read) {
  auto result = read(text);
  if (!result) {
    if (result.error().message.empty() || !records::testing::is_place_in(text, result.error())) std::abort();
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
