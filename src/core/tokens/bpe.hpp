#pragma once
// Byte-pair merging of one piece: repeatedly join the adjacent pair whose
// joined bytes have the lowest rank (the leftmost pair on a tie) until no
// adjacent pair is a token. Only the number of resulting tokens is needed.
#include <cstddef>

#include "tokens/rank_table.hpp"

namespace quillmere::tokens {

// Pieces up to this many bytes use the simple scan, which is quadratic in the
// piece's length but fastest on the short pieces that real text consists of.
inline constexpr std::size_t kShortPieceLimit = 128;
// From this many bytes on, pieces use the bucket method: setting up its
// arrays (as large as the rank table) costs about a millisecond, which the
// heap method's time passes at about this length; beyond, the heap's
// cache misses make it several times slower.
inline constexpr std::size_t kBucketPieceMin = 16384;

// Number of tokens the piece merges into (the whole-piece lookup is the
// caller's). Chooses the method by length.
std::size_t bpe_token_count(const RankTable& ranks, const unsigned char* piece, std::size_t len);

// The methods, exposed so that tests can check they agree. The bucket method
// (bpe_buckets.cpp) sets up arrays as large as the rank table, so it pays
// only on long pieces.
std::size_t bpe_count_by_scan(const RankTable& ranks, const unsigned char* piece, std::size_t len);
std::size_t bpe_count_by_heap(const RankTable& ranks, const unsigned char* piece, std::size_t len);
std::size_t bpe_count_by_buckets(const RankTable& ranks, const unsigned char* piece, std::size_t len);

}  // namespace quillmere::tokens
