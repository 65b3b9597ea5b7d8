#!/usr/bin/env bash
# Signs a release's SHA256SUMS when SHISOKU_SIGNING_KEY names a gpg key (its
# id, fingerprint or address): FOLDER/SHA256SUMS.asc, detached and
# armoured. Without the key it makes none, and says so.
# Usage: tools/sign_sums.sh FOLDER
set -euo pipefail
folder=$1
if [ -z "${SHISOKU_SIGNING_KEY:-}" ]; then
  echo "== release: no SHISOKU_SIGNING_KEY: SHA256SUMS is not signed"
  exit 0
fi
gpg --batch --yes --local-user "$SHISOKU_SIGNING_KEY" --armor \
  --output "$folder/SHA256SUMS.asc" --detach-sign "$folder/SHA256SUMS" || {
  echo "release: signing SHA256SUMS with $SHISOKU_SIGNING_KEY failed" >&2
  exit 1
}
echo "== release: SHA256SUMS.asc: signed with $SHISOKU_SIGNING_KEY"
