#include "util/time.hpp"

#include <chrono>

namespace quillmere {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr uint32_t kNanosPerSecond = 1'000'000'000;

struct Civil {
  int64_t year;
  unsigned month, day, hour, minute, second;
};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

Civil civil_from_seconds(int64_t seconds) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    days -= 1;
  }
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  Civil c;
  c.day = doy - (153 * mp + 2) / 5 + 1;
  c.month = mp < 10 ? mp + 3 : mp - 9;
  c.year = static_cast<int64_t>(yoe) + era * 400 + (c.month <= 2);
  c.hour = static_cast<unsigned>(rest / 3600);
  c.minute = static_cast<unsigned>(rest / 60 % 60);
  c.second = static_cast<unsigned>(rest % 60);
  return c;
}

bool is_leap_year(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(int64_t y, unsigned m) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap_year(y) ? 29 : kDays[m - 1];
}

void append_digits(std::string& out, uint64_t value, int width) {
  char buffer[20];
  char* p = buffer + sizeof buffer;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value || buffer + sizeof buffer - p < width);
  out.append(p, buffer + sizeof buffer);
}

// Years outside 0..9999 cannot come from parsing (see parse_rfc3339); should
// one be built in code it is written with its sign, as wider ISO 8601 does.
void append_year(std::string& out, int64_t year) {
  if (year >= 0 && year <= 9999) {
    append_digits(out, static_cast<uint64_t>(year), 4);
  } else {
    out += year < 0 ? '-' : '+';
    append_digits(out, static_cast<uint64_t>(year < 0 ? -year : year), 4);
  }
}

// Date and time of day; a leap second shows as :60.
void append_date_time(std::string& out, Timestamp t, char separator) {
  Civil c = civil_from_seconds(t.seconds);
  unsigned second = c.second + (t.nanoseconds >= kNanosPerSecond ? 1 : 0);
  append_year(out, c.year);
  out += '-';
  append_digits(out, c.month, 2);
  out += '-';
  append_digits(out, c.day, 2);
  out += separator;
  append_digits(out, c.hour, 2);
  out += ':';
  append_digits(out, c.minute, 2);
  out += ':';
  append_digits(out, second, 2);
}

// The messages of the date-time parser.
constexpr const char* kTooShort = "premature end of input";
constexpr const char* kInvalid = "input contains invalid characters";
constexpr const char* kTrailing = "trailing input";
constexpr const char* kOutOfRange = "input is out of range";

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool at_end() const { return at_ == text_.size(); }
  char peek() const { return text_[at_]; }
  void skip() { ++at_; }

  // Exactly `width` decimal digits.
  const char* digits(int width, unsigned& value) {
    value = 0;
    for (int i = 0; i < width; ++i) {
      if (at_end()) return kTooShort;
      char c = text_[at_];
      if (c < '0' || c > '9') return kInvalid;
      value = value * 10 + static_cast<unsigned>(c - '0');
      ++at_;
    }
    return nullptr;
  }
  const char* literal(char expected) {
    if (at_end()) return kTooShort;
    if (text_[at_] != expected) return kInvalid;
    ++at_;
    return nullptr;
  }
  // One or more digits after the point; the first nine make the nanoseconds,
  // further ones are read and dropped.
  const char* fraction(uint32_t& nanos) {
    nanos = 0;
    int count = 0;
    while (!at_end() && text_[at_] >= '0' && text_[at_] <= '9') {
      if (count < 9) nanos = nanos * 10 + static_cast<uint32_t>(text_[at_] - '0');
      ++count;
      ++at_;
    }
    if (count == 0) return at_end() ? kTooShort : kInvalid;
    for (int i = count; i < 9; ++i) nanos *= 10;
    return nullptr;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

Timestamp utc_now() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  Timestamp t;
  t.seconds = nanos / kNanosPerSecond;
  int64_t rest = nanos % kNanosPerSecond;
  if (rest < 0) {
    rest += kNanosPerSecond;
    t.seconds -= 1;
  }
  t.nanoseconds = static_cast<uint32_t>(rest);
  return t;
}

void append_rfc3339(std::string& out, Timestamp t) {
  append_date_time(out, t, 'T');
  uint32_t nanos = t.nanoseconds % kNanosPerSecond;
  if (nanos != 0) {
    out += '.';
    if (nanos % 1'000'000 == 0) append_digits(out, nanos / 1'000'000, 3);
    else if (nanos % 1000 == 0) append_digits(out, nanos / 1000, 6);
    else append_digits(out, nanos, 9);
  }
  out += 'Z';
}

std::string format_rfc3339(Timestamp t) {
  std::string out;
  out.reserve(30);
  append_rfc3339(out, t);
  return out;
}

std::string format_millis(Timestamp t) {
  std::string out;
  out.reserve(24);
  append_date_time(out, t, ' ');
  out += '.';
  append_digits(out, t.nanoseconds % kNanosPerSecond / 1'000'000, 3);
  return out;
}

Result<Timestamp, std::string> parse_rfc3339(std::string_view text) {
  Scanner s(text);
  unsigned year, month, day, hour, minute, second;
  uint32_t nanos = 0;
  const char* e = nullptr;
  if ((e = s.digits(4, year)) || (e = s.literal('-')) || (e = s.digits(2, month)) || (e = s.literal('-')) ||
      (e = s.digits(2, day))) {
    return fail(std::string(e));
  }
  if (s.at_end()) return fail(std::string(kTooShort));
  if (s.peek() != 'T' && s.peek() != 't' && s.peek() != ' ') return fail(std::string(kInvalid));
  s.skip();
  if ((e = s.digits(2, hour)) || (e = s.literal(':')) || (e = s.digits(2, minute)) || (e = s.literal(':')) ||
      (e = s.digits(2, second))) {
    return fail(std::string(e));
  }
  if (!s.at_end() && s.peek() == '.') {
    s.skip();
    if ((e = s.fraction(nanos))) return fail(std::string(e));
  }
  if (s.at_end()) return fail(std::string(kTooShort));
  int64_t offset_seconds = 0;
  char zone = s.peek();
  s.skip();
  if (zone == '+' || zone == '-') {
    unsigned offset_hours, offset_minutes;
    if ((e = s.digits(2, offset_hours)) || (e = s.literal(':')) || (e = s.digits(2, offset_minutes))) {
      return fail(std::string(e));
    }
    if (offset_hours > 23 || offset_minutes > 59) return fail(std::string(kOutOfRange));
    offset_seconds = static_cast<int64_t>(offset_hours * 3600 + offset_minutes * 60) * (zone == '-' ? -1 : 1);
  } else if (zone != 'Z' && zone != 'z') {
    return fail(std::string(kInvalid));
  }
  if (!s.at_end()) return fail(std::string(kTrailing));

  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 ||
      second > 60) {
    return fail(std::string(kOutOfRange));
  }
  // A leap second is the second before it, continued past a billion nanoseconds.
  if (second == 60) {
    second = 59;
    nanos += kNanosPerSecond;
  }
  Timestamp t;
  t.seconds = days_from_civil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second - offset_seconds;
  t.nanoseconds = nanos;
  // An offset can carry the year 0000 or 9999 across its edge; refuse those, since
  // no RFC 3339 text could hold the result and the record could never be read back.
  int64_t utc_year = civil_from_seconds(t.seconds).year;
  if (utc_year < 0 || utc_year > 9999) return fail(std::string(kOutOfRange));
  return t;
}

}  // namespace quillmere
