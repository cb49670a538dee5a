#!/usr/bin/env bash
# Branch coverage of the profile preparation and the storm model by the
# golden counties alone: builds the program with gcov instrumentation in
# build/coverage, runs every county of tests/golden in a scratch copy, and
# prints gcov's branch figures for each file of src/profile and src/storm
# and for all of them together.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=build/coverage
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DDUNE_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="--coverage" -DCMAKE_EXE_LINKER_FLAGS="--coverage" >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target dune-erosion >/dev/null
find "$BUILD" -name '*.gcda' -delete

runs="$BUILD/golden-runs"
rm -rf "$runs" && mkdir -p "$runs"
for county in tests/golden/*/; do
  name=$(basename "$county")
  [ -f "$county/COUNTY.IN" ] || continue
  mkdir -p "$runs/$name"
  cp "$county"/COUNTY.IN "$county"/COUNTY.100 "$county"/efact5.dat "$runs/$name/"
  options=$(cat "$county/options" 2>/dev/null || true)
  # shellcheck disable=SC2086
  "$BUILD/dune-erosion" $options "$runs/$name" 2>/dev/null
done

objects="$BUILD/CMakeFiles/dune_model.dir/src"
report="$BUILD/golden-branches.txt"
: >"$report"
for dir in profile storm; do
  for source in src/$dir/*.cc; do
    case "$source" in *_test.cc) continue ;; esac
    (cd "$BUILD" && gcov -b -n -o "CMakeFiles/dune_model.dir/$source.o" "../../$source") >>"$report" 2>/dev/null
  done
done
# gcov prints, per file (the headers each source includes among them),
# "File '...'" and then "Taken at least once:P% of N".
awk '
  /^File / { file = $2; gsub(/\x27/, "", file); keep = file ~ /src\/(profile|storm)\// }
  keep && /^Taken at least once:/ {
    split($0, a, /[:% ]+/); pct = a[5]; n = a[7]
    if (!(file in seen)) { seen[file] = 1; taken[file] = pct * n / 100; total[file] = n; order[++k] = file }
  }
  END {
    for (i = 1; i <= k; ++i) {
      f = order[i]; sub(/.*src\//, "src/", f)
      printf "%-34s %4d of %4d branches taken  %5.1f%%\n", f, taken[order[i]] + 0.5, total[order[i]], 100 * taken[order[i]] / total[order[i]]
      T += taken[order[i]]; N += total[order[i]]
    }
    printf "%-34s %4d of %4d branches taken  %5.1f%%\n", "src/profile and src/storm", T + 0.5, N, 100 * T / N
  }' "$report"
