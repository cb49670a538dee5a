/*
 * Opens a shared library when constructed and looks up its functions by name, turning either
 * failure into an Error that begins with the caller's purpose.
 */
#include "records/loaded_library.h"

#include <dlfcn.h>

#include <utility>

#include "records/error.h"

namespace dune {

LoadedLibrary::LoadedLibrary(const char* file, std::string purpose)
    : file_(file), purpose_(std::move(purpose)) {
  // RTLD_NODELETE keeps it loaded for the later runs of the process.
  handle_ = dlopen(file_, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    // dlerror can return null, and adding a null char pointer to a string is undefined.
    const char* why = dlerror();
    throw Error(purpose_ + ": cannot load " + file_ + ": " + (why ? why : "unknown error"));
  }
}

void* LoadedLibrary::find(const char* name) const {
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr) throw Error(purpose_ + ": " + file_ + " has no " + name);
  return symbol;
}

}  // namespace dune
