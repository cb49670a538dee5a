// A shared library loaded when a run first needs it, not when the program
// starts: a library linked into every run is mapped and relocated by every
// run, which on a short county takes longer than the county itself. Loaded
// once a process; it stays loaded.
#pragma once

#include <string>

namespace dune {

class LoadedLibrary {
 public:
  // Loads `file` (a library name such as "libproj.so.25"); `purpose` begins
  // the messages ("the map needs PROJ"). Throws Error("PURPOSE: cannot
  // load FILE: reason") when it cannot be loaded.
  LoadedLibrary(const char* file, std::string purpose);
  // The function `name`; throws Error("PURPOSE: FILE has no NAME").
  void* find(const char* name) const;

 private:
  const char* file_;
  std::string purpose_;
  void* handle_;
};

}  // namespace dune
