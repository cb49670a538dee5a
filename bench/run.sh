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

echo "building in $BUILD"
cmake -S "$root" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target dune-erosion dune_bench >/dev/null

. "$here/common.sh"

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
  --release "$release_program" "${dirs[@]}"
