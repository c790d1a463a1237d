// The string scan reads sixteen bytes at a time, checks UTF-8 only where a
// byte of 0x80 and above shows up, and pads the last bytes of the input: each
// kind of byte is tried at every place around the chunk bounds and the end of
// the input, against the result a byte-by-byte reading gives.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "json/byte_scan.hpp"
#include "json/reader.hpp"

namespace quillmere::json {
namespace {

// A piece of string contents and what reading it gives: its decoded text, or
// the error it raises at `error_at` bytes past its start (kAfterQuote: just
// behind the closing quote, where malformed UTF-8 is reported).
constexpr size_t kAfterQuote = static_cast<size_t>(-1);
struct Piece {
  std::string_view raw;
  std::string_view decoded;
  std::string_view error = {};
  size_t error_at = 0;
  bool skipped_fine = false;  // an error of decoding only: a skipped string takes any four hex digits
};

const Piece kPieces[] = {
    {"x", "x"},
    {"\\\"", "\""},
    {"\\\\", "\\"},
    {"\\n", "\n"},
    {"\\/", "/"},
    {"\\b", "\b"},
    {"\\t\\r\\f", "\t\r\f"},
    {"\\u00e9", "\xc3\xa9"},
    {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},
    {"\xc3\xa9", "\xc3\xa9"},
    {"\xe2\x82\xac", "\xe2\x82\xac"},
    {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    {"\xed\x9f\xbf", "\xed\x9f\xbf"},
    {"\xc3\xa9\\n\xe2\x82\xac", "\xc3\xa9\n\xe2\x82\xac"},
    {"\xc3", "", "invalid unicode code point", kAfterQuote},
    {"\xa9", "", "invalid unicode code point", kAfterQuote},
    {"\xff", "", "invalid unicode code point", kAfterQuote},
    {"\xc0\xaf", "", "invalid unicode code point", kAfterQuote},
    {"\xed\xa0\x80", "", "invalid unicode code point", kAfterQuote},
    {"\xf4\x90\x80\x80", "", "invalid unicode code point", kAfterQuote},
    {"\xf0\x9f\x98", "", "invalid unicode code point", kAfterQuote},
    {"\xe2\x82x", "", "invalid unicode code point", kAfterQuote},
    {"\xc3\\n", "", "invalid unicode code point", kAfterQuote},
    {"\xc3\xa9\xa9", "", "invalid unicode code point", kAfterQuote},
    {"\x01", "", "control character (\\u0000-\\u001F) found while parsing a string", 1},
    {"\x1f", "", "control character (\\u0000-\\u001F) found while parsing a string", 1},
    // The string's syntax is judged before its UTF-8.
    {"\xff\x01", "", "control character (\\u0000-\\u001F) found while parsing a string", 2},
    {"\xc3\\x", "", "invalid escape", 3},
    {"\\x", "", "invalid escape", 2},
    {"\\\xc3\xa9", "", "invalid escape", 2},
    {"\\u12x4", "", "invalid escape", 5},
    {"\\udc00", "", "lone trailing surrogate in hex escape", 6, true},
    {"\\ud83dx", "", "unexpected end of hex escape", 7, true},
};

struct Expected {
  std::string decoded;
  std::string error;
  size_t offset = 0;
};

// `prefix` + '"' + filler + piece + filler + '"' + `suffix`.
void check_piece(const Piece& piece, size_t before, size_t after, std::string_view prefix, std::string_view suffix) {
  std::string doc(prefix);
  const size_t open = doc.size();
  doc += '"';
  doc.append(before, 'a');
  const size_t piece_at = doc.size();
  doc += piece.raw;
  doc.append(after, 'b');
  const size_t close = doc.size();
  doc += '"';
  doc += suffix;

  Expected expected;
  if (piece.error.empty()) {
    expected.decoded = std::string(before, 'a') + std::string(piece.decoded) + std::string(after, 'b');
  } else {
    expected.error = piece.error;
    expected.offset = piece.error_at == kAfterQuote ? close + 1 : piece_at + piece.error_at;
  }
  const std::string where = "piece #" + std::to_string(&piece - kPieces) + " at " + std::to_string(piece_at - open - 1) +
                            " of " + std::to_string(close - open - 1) + " in " + std::to_string(doc.size()) + " bytes";

  // Read as a value ...
  auto value = parse_value(doc);
  if (expected.error.empty()) {
    ASSERT_TRUE(value) << where << ": " << value.error().display();
    const Value* text = &*value;
    if (text->is_array()) text = &text->as_array().front();
    ASSERT_TRUE(text->is_string()) << where;
    EXPECT_EQ(text->as_string(), expected.decoded) << where;
  } else {
    ASSERT_FALSE(value) << where;
    EXPECT_EQ(value.error().message, expected.error) << where;
    EXPECT_EQ(value.error().column, expected.offset) << where;
  }

  // ... and skipped: the same errors at the same places.
  Reader skipping(doc);
  const bool skipped = skipping.skip_value() && skipping.end_document();
  EXPECT_EQ(skipped, expected.error.empty() || piece.skipped_fine) << where;
  if (!skipped && !expected.error.empty()) {
    EXPECT_EQ(skipping.error().message, expected.error) << where;
    EXPECT_EQ(skipping.error().column, expected.offset) << where;
  }
}

TEST(StringScan, EveryPieceAtEveryPlaceAroundTheChunkBounds) {
  for (const Piece& piece : kPieces) {
    for (size_t before = 0; before <= 40; ++before) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{15}, size_t{16}, size_t{17}, size_t{33}}) {
        // The string at the end of the input, and followed by more.
        check_piece(piece, before, after, "", "");
        check_piece(piece, before, after, "[", "]");
        check_piece(piece, before, after, "[", std::string(20, ' ') + "]");
      }
    }
  }
}

TEST(StringScan, TwoSequencesAndAnEscapeEverywhere) {
  // Sequences that straddle a chunk bound, one after the other, with an
  // escape between them.
  const std::string_view sequences[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
  for (std::string_view first : sequences) {
    for (std::string_view second : sequences) {
      for (size_t at = 0; at < 36; ++at) {
        for (size_t gap = 0; gap < 5; ++gap) {
          std::string body = std::string(at, 'a') + std::string(first) + std::string(gap, 'b') + std::string(second) +
                             "\\n" + std::string(first) + "c";
          std::string decoded = std::string(at, 'a') + std::string(first) + std::string(gap, 'b') +
                                std::string(second) + "\n" + std::string(first) + "c";
          auto value = parse_value("\"" + body + "\"");
          ASSERT_TRUE(value) << at << " " << gap << ": " << value.error().display();
          EXPECT_EQ(value->as_string(), decoded) << at << " " << gap;
          // Cut inside the last sequence: malformed, behind the quote.
          std::string cut = "\"" + body.substr(0, body.size() - 2) + "\"";
          auto bad = parse_value(cut);
          ASSERT_FALSE(bad) << at << " " << gap;
          EXPECT_EQ(bad.error().message, "invalid unicode code point");
          EXPECT_EQ(bad.error().column, cut.size());
        }
      }
    }
  }
}

TEST(StringScan, LongStringsWithEscapesGrowTheDecodingBuffer) {
  // Far past the room the decoder starts with, as a value and as a key, in
  // a document that goes on behind the string.
  std::mt19937_64 rng(5);
  std::string raw, decoded;
  while (raw.size() < 300000) {
    const Piece& piece = kPieces[rng() % 15];  // the pieces that decode
    raw += piece.raw;
    decoded += piece.decoded;
    const size_t plain = rng() % 40;
    raw.append(plain, 'z');
    decoded.append(plain, 'z');
  }
  auto value = parse_value("[\"" + raw + "\", \"" + raw + "\"]");
  ASSERT_TRUE(value) << value.error().display();
  ASSERT_EQ(value->as_array().size(), 2u);
  EXPECT_TRUE(value->as_array()[0].as_string() == decoded);
  EXPECT_TRUE(value->as_array()[1].as_string() == decoded);
  auto object = parse_value("{\"" + raw + "\": 1, \"b\": \"\\n" + std::string(1000, 'v') + "\"}");
  ASSERT_TRUE(object) << object.error().display();
  EXPECT_EQ(object->as_object().count(decoded), 1u);
  EXPECT_EQ(object->as_object().at("b").as_string(), "\n" + std::string(1000, 'v'));
}

TEST(StringScan, UnterminatedStringsEndAtTheInput) {
  for (size_t length = 0; length < 40; ++length) {
    for (std::string_view last : {"", "\xc3", "\xc3\xa9", "\\", "\\u00"}) {
      std::string doc = "\"" + std::string(length, 'a') + std::string(last);
      auto value = parse_value(doc);
      ASSERT_FALSE(value) << length;
      EXPECT_EQ(value.error().message, "EOF while parsing a string") << length << " " << last;
      EXPECT_EQ(value.error().column, doc.size()) << length;
    }
  }
}

TEST(StringScan, InputThatEndsInsideAChunkIsNotReadPastItsEnd) {
  // The input is a view into a larger buffer whose next byte would close the
  // string: the reader must stop at the end of the view.
  const std::string buffer = "\"abcdefghij\"";
  for (size_t end = 1; end < buffer.size() - 1; ++end) {
    auto value = parse_value(std::string_view(buffer).substr(0, end));
    ASSERT_FALSE(value) << end;
    EXPECT_EQ(value.error().message, "EOF while parsing a string") << end;
  }
}

TEST(ByteScan, MasksAndPlainRunsAgreeWithAByteByByteReading) {
  std::mt19937_64 rng(17);
  const unsigned char alphabet[] = {'a', ' ', '"', '\\', 0x00, 0x1f, 0x20, 0x7f, 0x80, 0xc3, 0xff, '~'};
  for (int round = 0; round < 20000; ++round) {
    char chunk[48];
    for (char& c : chunk) c = static_cast<char>(alphabet[rng() % std::size(alphabet)]);
    // Mostly plain bytes, so that runs are long.
    for (char& c : chunk) {
      if (rng() % 4) c = 'a';
    }
    uint32_t stop = 0, high = 0;
    for (int k = 0; k < 16; ++k) {
      unsigned char c = static_cast<unsigned char>(chunk[k]);
      if (c < 0x20 || c == '"' || c == '\\') stop |= 1u << k;
      if (c >= 0x80) high |= 1u << k;
    }
    const detail::ChunkMasks portable = detail::chunk_masks_portable(chunk);
    EXPECT_EQ(portable.stop, stop);
    EXPECT_EQ(portable.high, high);
    const detail::ChunkMasks used = detail::chunk_masks(chunk);
    EXPECT_EQ(used.stop, stop);
    EXPECT_EQ(used.high, high);

    const size_t length = rng() % (sizeof chunk + 1);
    size_t expected_run = 0;
    bool expected_high = false;
    while (expected_run < length) {
      unsigned char c = static_cast<unsigned char>(chunk[expected_run]);
      if (c < 0x20 || c == '"' || c == '\\') break;
      expected_high |= c >= 0x80;
      ++expected_run;
    }
    unsigned char seen = 0;
    EXPECT_EQ(plain_run(chunk, chunk + length, seen), expected_run);
    // A high byte within the run is always noted (ones past it may be).
    if (expected_high) EXPECT_TRUE(seen & 0x80);
  }
}

}  // namespace
}  // namespace quillmere::json
