#!/usr/bin/env bash
# make golden-update: runs every golden county with the program built in
# BUILD (default build/Release), writes its eight output files into the
# county's expected/ folder, and shows what changed.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build/Release}
runs="$BUILD/golden-update"
rm -rf "$runs"
for county in tests/golden/*/; do
  county=${county%/}
  [ -f "$county/COUNTY.IN" ] || continue
  name=$(basename "$county")
  mkdir -p "$runs/$name" "$county/expected"
  cp "$county"/COUNTY.IN "$county"/COUNTY.100 "$county"/efact5.dat "$runs/$name/"
  options=$(cat "$county/options" 2>/dev/null || true)
  # shellcheck disable=SC2086
  "$BUILD/dune-erosion" $options "$runs/$name" 2>/dev/null
  for f in COUNTY.dn1 SURVEY.DAT INITIAL.DAT ERODED.DAT AVALUE.OUT VOLUME.OUT t.out fort.2; do
    cp "$runs/$name/$f" "$county/expected/$f"
  done
done
git --no-pager diff --stat -- tests/golden
git status --short -- tests/golden | grep '^??' || true
git --no-pager diff -- tests/golden
