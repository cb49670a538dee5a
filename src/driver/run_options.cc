/*
 * Joins a folder and file name into a path.
 */
#include "driver/run_options.h"

namespace dune {

std::string county_file(const std::string& dir, const char* file) {
  if (dir.empty() || dir == ".") return file;
  // back() needs the non-empty dir ensured above.
  return dir.back() == '/' ? dir + file : dir + "/" + file;
}

}  // namespace dune
