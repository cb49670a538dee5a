# Sourced by run.sh and compare.sh, with $root set to the repository.
#
# The scratch folder: SCRATCH when given (kept), else a temporary one
# removed at the end.
if [ -n "${SCRATCH:-}" ]; then
  mkdir -p "$SCRATCH"
else
  SCRATCH=$(mktemp -d)
  trap 'rm -rf "$SCRATCH"' EXIT
fi

# The previous release of the program, built once from the git ref RELEASE
# (the tag v1.0.0 when there is one, else commit 48f4c52), its sources taken
# out with git archive into build/release-REF: $release_program.
if [ -z "${RELEASE:-}" ]; then
  if git -C "$root" rev-parse -q --verify refs/tags/v1.0.0 >/dev/null; then RELEASE=v1.0.0; else RELEASE=48f4c52; fi
fi
release_src="$root/build/release-$RELEASE"
release_program="$release_src/build/dune-erosion"
. "$root/bench/program_at.sh"
program_at "$RELEASE" "$release_src"
