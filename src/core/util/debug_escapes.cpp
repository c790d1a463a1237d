#include "util/debug_escapes.hpp"

#include <algorithm>

namespace quillmere {

bool needs_debug_escape(uint32_t cp) {
  if (cp >= 0x20 && cp < 0x7f) return false;  // printable ASCII, the common case
  const CodePointRun* end = kDebugEscapeRuns + kDebugEscapeRunCount;
  // The first run that ends at or after cp holds it, if any does.
  const CodePointRun* run =
      std::lower_bound(kDebugEscapeRuns, end, cp, [](const CodePointRun& r, uint32_t c) { return r.last < c; });
  return run != end && run->first <= cp;
}

}  // namespace quillmere
