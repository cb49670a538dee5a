// Fixed-size, 1-based storage: the profile, the grid and the tables keep
// their capacities for the whole run, and indices stay those of the
// formulas (contour 1 is the crest contour).
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace dune {

template <class T, int N>
class OneBased {
 public:
  static constexpr int capacity = N;

  T& operator()(int i) {
    assert(i >= 1 && i <= N);
    return v_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= N);
    return v_[static_cast<std::size_t>(i - 1)];
  }
  void fill(T value) { v_.fill(value); }

 private:
  std::array<T, static_cast<std::size_t>(N)> v_{};
};

}  // namespace dune
