// The size and SHA-256 of an input file as a run read it: computed from the
// bytes the run took from the file, as it took them, so that the record of
// a run names exactly what its results come from, even when the file is
// replaced while the run goes on.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace dune {

struct InputDigest {
  std::string file;    // "COUNTY.IN"
  long long bytes = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
};

// SHA-256 of the bytes added, in order. libcrypto is loaded by the first
// digest a process makes: the runs that make none do not start it.
class Sha256 {
 public:
  // Throws Error("the run record needs libcrypto: ...") when it cannot be had.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(const char* bytes, std::size_t n);
  // The digest of everything added, as 64 lower-case hexadecimal digits;
  // nothing may be added after it.
  std::string hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace dune
