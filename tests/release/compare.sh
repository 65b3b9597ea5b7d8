#!/usr/bin/env bash
# The release again, byte for byte: clones the commit of this tree into a
# folder of its own, makes its release there from scratch under umask 077
# (tools/release.sh --no-check, in build-release/ of the clone), and
# compares every artifact with those in DIST.
# Usage: tests/release/compare.sh DIST [BUILDS]
#   BUILDS as tools/release.sh --only (default: all of them); with fewer,
#   only their artifacts are compared, and SHA256SUMS is not.
# A signature (SHA256SUMS.asc) carries its key and its time: the second
# release makes none, and DIST's is left out.
set -euo pipefail
dist=$(cd "$1" && pwd)
only=${2:-}
source=$(cd "$(dirname "$0")/../.." && pwd)
commit=$(git -C "$source" rev-parse HEAD)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(
  umask 077
  git clone --quiet --no-checkout "$source" "$work/clone"
  git -C "$work/clone" checkout --quiet --detach "$commit"
  SHISOKU_SIGNING_KEY='' "$work/clone/tools/release.sh" --no-check \
    --dist "$work/dist" \
    ${only:+--only "$only"}
) >"$work/release.log" 2>&1 || {
  cat "$work/release.log"
  echo "compare: the second release failed" >&2
  exit 1
}

status=0
count=0
for again in "$work/dist"/*; do
  name=$(basename "$again")
  if [ -n "$only" ] && [ "$name" = SHA256SUMS ]; then
    continue
  fi
  count=$((count + 1))
  if ! cmp "$dist/$name" "$again"; then
    echo "compare: $name differs between $dist and a release made in $work/clone"
    status=1
  fi
done
if [ -z "$only" ]; then
  diff <(find "$dist" -mindepth 1 -maxdepth 1 ! -name SHA256SUMS.asc -printf '%f\n' | sort) \
    <(find "$work/dist" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort) || {
    echo "compare: the two releases hold different files"
    status=1
  }
fi
[ $status -eq 0 ] &&
  echo "compare: $count artifacts byte for byte the same, made again from commit $commit in another folder under umask 077"
exit $status
