// The range names a survey has used so far, to find a name used twice. The
// table has a fixed size, so that a run's memory does not grow with the
// county: the names of the first kMostNames profiles are remembered, and
// a later profile's name is compared with them but not added.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace dune {

class RangeNames {
 public:
  static constexpr std::size_t kSlots = std::size_t{1} << 15;
  static constexpr std::size_t kMostNames = kSlots / 4 * 3;

  RangeNames() : slots_(kSlots) {}

  // The place (first_line) of the profile that used `name` first, or 0 when
  // none did; remembers `place` for `name` when it is new and there is room.
  // `name` is the header's range name field, blanks and all; `place` > 0.
  long first_use(std::string_view name, long place);

 private:
  struct Slot {
    std::uint64_t key = 0;
    long place = 0;  // 0: empty
  };
  std::vector<Slot> slots_;
  std::size_t names_ = 0;
};

}  // namespace dune
