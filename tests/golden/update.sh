#!/usr/bin/env bash
# make golden-update: runs every golden county with the program built in
# BUILD (default build/Release), writes its eight output files and its
# messages (standard error) into the county's expected/ folder, and shows
# what changed.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build/Release}
runs="$BUILD/golden-update"
bin=$(realpath "$BUILD/dune-erosion")
rm -rf "$runs"
for county in tests/golden/*/; do
  county=${county%/}
  [ -f "$county/COUNTY.IN" ] || continue
  name=$(basename "$county")
  mkdir -p "$runs/$name" "$county/expected"
  cp "$county"/COUNTY.IN "$county"/COUNTY.100 "$county"/efact5.dat "$runs/$name/"
  options=$(cat "$county/options" 2>/dev/null || true)
  # In the county's folder, as the test runs it: the messages name the files alone.
  # shellcheck disable=SC2086
  (cd "$runs/$name" && "$bin" $options . 2>messages)
  for f in COUNTY.dn1 SURVEY.DAT INITIAL.DAT ERODED.DAT AVALUE.OUT VOLUME.OUT t.out fort.2 messages; do
    cp "$runs/$name/$f" "$county/expected/$f"
  done
done
git --no-pager diff --stat -- tests/golden
git status --short -- tests/golden | grep '^??' || true
git --no-pager diff -- tests/golden
