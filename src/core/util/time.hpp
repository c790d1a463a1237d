#pragma once
// UTC instants with nanoseconds, their RFC 3339 text and the millisecond text
// of the SQLite created_at column.
//
// Seconds are counted from the Unix epoch in 64 bits so that every year an
// RFC 3339 text can name (0000 to 9999) fits. A leap second (:60) is held as
// the second before it with nanoseconds from 1'000'000'000 up, so that it is
// written back as :60.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quillmere {

struct Timestamp {
  int64_t seconds = 0;       // since 1970-01-01T00:00:00Z
  uint32_t nanoseconds = 0;  // 0..999'999'999, up to 1'999'999'999 in a leap second

  bool operator==(const Timestamp&) const = default;
  auto operator<=>(const Timestamp&) const = default;
};

// The current UTC time.
Timestamp utc_now();

// "2025-01-02T03:04:05Z", with a fraction of 3, 6 or 9 digits only when the
// nanoseconds are not zero: ".120" for 120 ms, ".000001" for 1 µs.
std::string format_rfc3339(Timestamp t);
void append_rfc3339(std::string& out, Timestamp t);

// "2025-01-02 03:04:05.120": always three digits of milliseconds, the rest of
// the second cut off (not rounded).
std::string format_millis(Timestamp t);

// An RFC 3339 date-time ("T", "t" or a space between date and time, Z or a
// numeric offset below 24 hours), converted to UTC. Nothing may follow it.
// The error is the parser's message, e.g. "premature end of input".
Result<Timestamp, std::string> parse_rfc3339(std::string_view text);

}  // namespace quillmere
