# Sourced by common.sh and cores.sh, with $root set to the repository:
# program_at REF DIR builds dune-erosion at the git ref REF once, its
# sources taken out with git archive into DIR (kept, and used again while
# DIR/build/dune-erosion is there).
program_at() {
  local ref=$1 src=$2
  if [ ! -x "$src/build/dune-erosion" ]; then
    echo "building $ref in $src/build"
    rm -rf "$src" && mkdir -p "$src"
    git -C "$root" archive "$ref" | tar -x -C "$src"
    cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DDUNE_BUILD_TESTS=OFF >/dev/null
    cmake --build "$src/build" -j "${JOBS:-2}" --target dune-erosion >/dev/null
  fi
}
