// The PROJ library, loaded when a map is asked for. Linked into every run,
// it and the libraries it brings (network, TLS, databases) took longer to
// start than a short county takes to run; loaded here, only a run with
// --map pays for it.
#pragma once

#include <proj.h>

namespace dune {

// The functions of PROJ the map uses, under their own names.
#define DUNE_PROJ_FUNCTIONS(X)                                                           \
  X(proj_context_create) X(proj_context_destroy) X(proj_context_errno)                   \
  X(proj_context_errno_string) X(proj_coord) X(proj_create) X(proj_create_crs_to_crs)    \
  X(proj_crs_get_coordinate_system) X(proj_cs_get_axis_info) X(proj_destroy)             \
  X(proj_errno_reset) X(proj_get_area_of_use) X(proj_get_name) X(proj_get_type)          \
  X(proj_log_level) X(proj_normalize_for_visualization) X(proj_trans)

struct ProjLibrary {
  // Loads the library (once a process; it stays loaded); throws Error naming
  // it when it or one of the functions cannot be found.
  ProjLibrary();

#define DUNE_PROJ_POINTER(f) decltype(&::f) f = nullptr;
  DUNE_PROJ_FUNCTIONS(DUNE_PROJ_POINTER)
#undef DUNE_PROJ_POINTER
};

}  // namespace dune
