#!/usr/bin/env bash
# The benchmark: builds the program and dune_bench (Release), writes synthetic
# counties of 1,000 and 10,000 profiles into a scratch folder, and runs each
# county (best of 3): profiles per second, the time of reading, preparation,
# storm model and writing, heap allocations per profile, and the peak memory
# of dune-erosion run on the same folder. Then the program and its previous
# release, side by side on the same counties: the release is built from the
# git ref RELEASE (the tag v1.0.0 when there is one, else commit 48f4c52),
# its sources taken out with git archive into build/release-REF.
#
#   bench/run.sh                    # build in build/Release, scratch in a temporary folder
#   BUILD=/tmp/b SCRATCH=/tmp/s bench/run.sh
#
# SIZES (default "1000 10000"), REPEAT (3), SEED (1), RELEASE and JOBS (2,
# for the build) can be set the same way. A SCRATCH given is kept; a
# temporary one is removed at the end.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
BUILD=${BUILD:-$root/build/Release}
SIZES=${SIZES:-"1000 10000"}
REPEAT=${REPEAT:-3}
SEED=${SEED:-1}
JOBS=${JOBS:-2}
if [ -z "${RELEASE:-}" ]; then
  if git -C "$root" rev-parse -q --verify refs/tags/v1.0.0 >/dev/null; then RELEASE=v1.0.0; else RELEASE=48f4c52; fi
fi
if [ -n "${SCRATCH:-}" ]; then
  mkdir -p "$SCRATCH"
else
  SCRATCH=$(mktemp -d)
  trap 'rm -rf "$SCRATCH"' EXIT
fi

echo "building in $BUILD"
cmake -S "$root" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target dune-erosion dune_bench >/dev/null

release_src="$root/build/release-$RELEASE"
release_build="$release_src/build"
if [ ! -x "$release_build/dune-erosion" ]; then
  echo "building the release $RELEASE in $release_build"
  rm -rf "$release_src" && mkdir -p "$release_src"
  git -C "$root" archive "$RELEASE" | tar -x -C "$release_src"
  cmake -S "$release_src" -B "$release_build" -DCMAKE_BUILD_TYPE=Release -DDUNE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$release_build" -j "$JOBS" --target dune-erosion >/dev/null
fi

dirs=()
for n in $SIZES; do
  dir="$SCRATCH/county-$n"
  made="$n profiles, seed $SEED, $(cksum < "$here/make_county.py")"
  if [ ! -f "$dir/COUNTY.IN" ] || [ "$(cat "$dir/.made" 2>/dev/null)" != "$made" ]; then
    echo "writing a county of $n profiles in $dir"
    python3 "$here/make_county.py" --profiles "$n" --seed "$SEED" "$dir"
    echo "$made" > "$dir/.made"
  fi
  dirs+=("$dir")
done

echo
"$BUILD/dune_bench" --repeat "$REPEAT" --program "$BUILD/dune-erosion" \
  --release "$release_build/dune-erosion" "${dirs[@]}"
