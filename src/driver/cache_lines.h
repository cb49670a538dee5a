// Memory a thread is about to write, asked for ahead: where a thread writes
// what threads on other cores read last, each line it writes waits until
// their copies are given up. Asked for a while before, the lines are given
// up meanwhile, and the writing does not wait.
#pragma once

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace dune {

#if defined(__x86_64__) || defined(__i386__)
namespace cache_lines_detail {
// Whether the processor takes PREFETCHW (CPUID 0x80000001, ECX bit 8).
inline bool takes_prefetchw() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(0x80000001, &a, &b, &c, &d) != 0 && (c & (1u << 8)) != 0;
}
}  // namespace cache_lines_detail
#endif

// Asks for the `bytes` from `at` to be held for writing; a hint only.
inline void claim_for_writing(const void* at, std::size_t bytes) {
  constexpr std::size_t kLine = 64;
  const char* p = static_cast<const char*>(at);
#if defined(__x86_64__) || defined(__i386__)
  static const bool can = cache_lines_detail::takes_prefetchw();
  if (!can) return;
  // A compiler may drop a prefetch builtin it finds has no effect.
  for (std::size_t k = 0; k < bytes; k += kLine) asm volatile("prefetchw %0" : : "m"(p[k]));
#else
  for (std::size_t k = 0; k < bytes; k += kLine) __builtin_prefetch(p + k, 1);
#endif
}

}  // namespace dune
