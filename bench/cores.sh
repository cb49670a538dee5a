#!/usr/bin/env bash
# One county on every core against a base build of the program: builds
# dune-erosion here (Release) and at the git ref BASE (default 8619121, the
# program before counties ran in chunks; its sources taken out with git
# archive into build/base-REF, built once and kept), writes realistic and
# rough counties (make_county.py, --rough) of each of SIZES profiles, and
# runs bench/cores.py on them.
#
#   bench/cores.sh
#   SIZES="1000 10000" ROUNDS=9 SCRATCH=/tmp/c bench/cores.sh
#
# SIZES (default "1000 10000 100000"), ROUNDS (5), SEED (1), BASE and JOBS
# (2, for the builds) can be set the same way. A SCRATCH given is kept.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
BUILD=${BUILD:-$root/build/Release}
SIZES=${SIZES:-"1000 10000 100000"}
ROUNDS=${ROUNDS:-5}
SEED=${SEED:-1}
BASE=${BASE:-8619121}
JOBS=${JOBS:-2}

cmake -S "$root" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target dune-erosion >/dev/null
base_src="$root/build/base-$BASE"
base_program="$base_src/build/dune-erosion"
. "$here/program_at.sh"
program_at "$BASE" "$base_src"

if [ -n "${SCRATCH:-}" ]; then mkdir -p "$SCRATCH"; else SCRATCH=$(mktemp -d); trap 'rm -rf "$SCRATCH"' EXIT; fi

dirs=()
for kind in realistic rough; do
  for n in $SIZES; do
    dir="$SCRATCH/$kind-$n"
    made="$kind $n profiles, seed $SEED, $(cksum < "$here/make_county.py")"
    if [ ! -f "$dir/COUNTY.IN" ] || [ "$(cat "$dir/.made" 2>/dev/null)" != "$made" ]; then
      echo "writing a $kind county of $n profiles in $dir"
      python3 "$here/make_county.py" --profiles "$n" --seed "$SEED" $([ $kind = rough ] && echo --rough) "$dir"
      echo "$made" > "$dir/.made"
    fi
    dirs+=("$dir")
  done
done

echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/cores.py" --program "$BUILD/dune-erosion" --base "$base_program" --rounds "$ROUNDS" "${dirs[@]}"
