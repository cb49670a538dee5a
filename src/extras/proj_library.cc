#include "extras/proj_library.h"

#include "records/loaded_library.h"

namespace dune {

ProjLibrary::ProjLibrary() {
  // The library the program was built against, by its file name.
  const LoadedLibrary lib(DUNE_PROJ_LIBRARY, "the map needs PROJ");
#define DUNE_PROJ_FIND(f) f = reinterpret_cast<decltype(f)>(lib.find(#f));
  DUNE_PROJ_FUNCTIONS(DUNE_PROJ_FIND)
#undef DUNE_PROJ_FIND
}

}  // namespace dune
