#include "driver/range_names.h"

#include <cstring>

namespace dune {
namespace {

// A range name field holds eight characters; names as messages show them
// (without their trailing blanks) are equal exactly when these are.
std::uint64_t key_of(std::string_view name) {
  char bytes[8];
  std::memset(bytes, ' ', sizeof bytes);
  std::memcpy(bytes, name.data(), name.size() < sizeof bytes ? name.size() : sizeof bytes);
  std::uint64_t key;
  std::memcpy(&key, bytes, sizeof key);
  return key;
}

}  // namespace

long RangeNames::first_use(std::string_view name, long place) {
  const std::uint64_t key = key_of(name);
  // Fibonacci hashing, then linear probing over a table never more than
  // three quarters full.
  std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 49) & (kSlots - 1);
  for (;; i = (i + 1) & (kSlots - 1)) {
    Slot& s = slots_[i];
    if (s.place == 0) break;
    if (s.key == key) return s.place;
  }
  if (names_ < kMostNames) {
    slots_[i] = Slot{key, place};
    ++names_;
  }
  return 0;
}

}  // namespace dune
