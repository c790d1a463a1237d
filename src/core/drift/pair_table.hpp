#pragma once
// The similarity of every pair of n outputs, each computed once and read by
// every later step (clusters, consensus, outliers).
#include <cstddef>
#include <vector>

namespace quillmere::drift {

class PairTable {
 public:
  explicit PairTable(std::size_t n) : n_(n), upper_(n * (n - 1) / 2) {}

  // Pairs i < j only; the table is symmetric and its diagonal is 1.
  void set(std::size_t i, std::size_t j, double similarity) { upper_[index(i, j)] = similarity; }
  double get(std::size_t i, std::size_t j) const {
    if (i == j) return 1.0;
    return i < j ? upper_[index(i, j)] : upper_[index(j, i)];
  }

 private:
  // Row i of the upper triangle starts after the n-1, n-2, ... cells of the rows above.
  std::size_t index(std::size_t i, std::size_t j) const { return i * (2 * n_ - i - 1) / 2 + (j - i - 1); }

  std::size_t n_;
  std::vector<double> upper_;
};

}  // namespace quillmere::drift
