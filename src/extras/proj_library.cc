#include "extras/proj_library.h"

#include <dlfcn.h>

#include <string>

#include "records/error.h"

namespace dune {

ProjLibrary::ProjLibrary() {
  // The library the program was built against, by its file name; RTLD_NODELETE
  // keeps it loaded for later maps of the run.
  void* handle = dlopen(DUNE_PROJ_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = dlerror();
    throw Error(std::string("the map needs PROJ: cannot load ") + DUNE_PROJ_LIBRARY + ": " +
                (why ? why : "unknown error"));
  }
  const auto find = [&](const char* name) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
      throw Error(std::string("the map needs PROJ: ") + DUNE_PROJ_LIBRARY + " has no " + name);
    }
    return symbol;
  };
#define DUNE_PROJ_FIND(f) f = reinterpret_cast<decltype(f)>(find(#f));
  DUNE_PROJ_FUNCTIONS(DUNE_PROJ_FIND)
#undef DUNE_PROJ_FIND
}

}  // namespace dune
