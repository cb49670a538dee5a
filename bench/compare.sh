#!/usr/bin/env bash
# The eight output files (as FILE.partial after a failed run of the
# program), the exit status and the error messages of the program and of its
# previous release, byte for byte, on generated counties: COUNT counties (default 20) of PROFILES
# profiles (default 1000), seeds 1 to COUNT, with one to five range groups,
# and on the example county. The release is built as bench/run.sh builds it
# (RELEASE, default the tag v1.0.0 when there is one, else 48f4c52).
#
#   bench/compare.sh
#   COUNT=5 PROFILES=10000 SCRATCH=/tmp/c bench/compare.sh
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
BUILD=${BUILD:-$root/build/Release}
COUNT=${COUNT:-20}
PROFILES=${PROFILES:-1000}
JOBS=${JOBS:-2}

cmake -S "$root" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target dune-erosion >/dev/null
. "$here/common.sh"

outputs="COUNTY.dn1 SURVEY.DAT INITIAL.DAT ERODED.DAT AVALUE.OUT VOLUME.OUT t.out fort.2"
# Runs both programs on the inputs in $1 and compares what they write.
compare() {
  local inputs=$1 name=$2
  for who in this release; do
    rm -rf "$SCRATCH/$name-$who" && mkdir -p "$SCRATCH/$name-$who"
    cp "$inputs"/COUNTY.IN "$inputs"/COUNTY.100 "$inputs"/efact5.dat "$SCRATCH/$name-$who/"
  done
  local status_this=0 status_release=0
  "$BUILD/dune-erosion" "$SCRATCH/$name-this" >"$SCRATCH/$name-this.err" 2>&1 || status_this=$?
  "$release_program" "$SCRATCH/$name-release" >"$SCRATCH/$name-release.err" 2>&1 || status_release=$?
  [ "$status_this" = "$status_release" ] || { echo "$name: exit status $status_this, the release's $status_release"; return 1; }
  # The errors must be the same; warnings may have been added since the release.
  # A failed run now keeps its records as FILE.partial and says so after its error.
  grep -v ': warning: ' "$SCRATCH/$name-this.err" | sed "s|$SCRATCH/$name-this|DIR|g; s|; this run's records are in .*||" >"$SCRATCH/$name-this.msg" || true
  grep -v ': warning: ' "$SCRATCH/$name-release.err" | sed "s|$SCRATCH/$name-release|DIR|g" >"$SCRATCH/$name-release.msg" || true
  cmp -s "$SCRATCH/$name-this.msg" "$SCRATCH/$name-release.msg" || { echo "$name: the errors differ"; return 1; }
  for f in $outputs; do
    local mine="$SCRATCH/$name-this/$f"
    [ -e "$mine" ] || mine="$mine.partial"
    if [ -e "$SCRATCH/$name-release/$f" ] || [ -e "$mine" ]; then
      cmp "$mine" "$SCRATCH/$name-release/$f" || { echo "$name: $f differs"; return 1; }
    fi
  done
  echo "$name: identical (exit status $status_this)"
}

compare "$root/examples/county" example
for seed in $(seq 1 "$COUNT"); do
  dir="$SCRATCH/inputs-$seed"
  python3 "$here/make_county.py" --profiles "$PROFILES" --seed "$seed" --groups $(( (seed - 1) % 5 + 1 )) "$dir" >/dev/null
  compare "$dir" "county-$seed"
done

# A survey that ends in the middle of a profile, and one with a field that
# cannot be read: the run stops part way, with what was written up to there.
dir="$SCRATCH/inputs-1"
for cut in cut bad; do
  rm -rf "$SCRATCH/inputs-$cut" && cp -r "$dir" "$SCRATCH/inputs-$cut"
done
lines=$(wc -l <"$dir/COUNTY.IN")
head -n $(( lines * 3 / 5 )) "$dir/COUNTY.IN" >"$SCRATCH/inputs-cut/COUNTY.IN"
awk -v at=$(( lines / 2 )) 'NR == at && NF > 2 { $0 = "  12x.5" substr($0, 8) } { print }' \
  "$dir/COUNTY.IN" >"$SCRATCH/inputs-bad/COUNTY.IN"
compare "$SCRATCH/inputs-cut" cut
compare "$SCRATCH/inputs-bad" bad
