// Large pages for a large block of memory that is about to be filled: the
// system then maps it 2 MiB at a time instead of 4 KiB, so that filling it
// takes far fewer faults and freeing it hands back far fewer pages. Only
// the whole large pages inside the block are asked for; where the system
// has none to give, or does not know the request, nothing changes.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace dune {

inline void prefer_large_pages(const void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t from = (begin + kLarge - 1) & ~(kLarge - 1);
  const std::uintptr_t to = (begin + bytes) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace dune
