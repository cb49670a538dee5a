/* A fault for the tests, preloaded into the program (LD_PRELOAD): with
 * DUNE_KILL_AT_RENAME=N in its environment the program ends by SIGKILL at
 * step N of putting a run's files in place, just before its Nth rename
 * (renameat), N = the number of files + 1 just after the last one. The
 * program itself holds no such point. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>

static int renamed; /* renames done */

static void kill_at_step(void) {
  const char* asked = getenv("DUNE_KILL_AT_RENAME");
  if (asked != NULL && atoi(asked) == renamed + 1) raise(SIGKILL);
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  static int (*real)(int, const char*, int, const char*);
  if (real == NULL) real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  kill_at_step(); /* step 1: before the first */
  const int result = real(from_folder, from, to_folder, to);
  ++renamed;
  kill_at_step(); /* step N + 1: right after rename N, before anything else is done */
  return result;
}
