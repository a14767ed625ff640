#!/usr/bin/env bash
# create-databases.sh WORK_DIR
# Creates the station's empty databases TabLista.mdb, TabMacchine.mdb and TabMagazzino.mdb in
# WORK_DIR from data/station-schema.sql. A database already there is kept as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
schema="$root/data/station-schema.sql"
work="${1:?usage: create-databases.sh WORK_DIR}"
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing: run scripts/install-deps.sh" >&2; exit 1; }
mkdir -p "$work"
for file in TabLista.mdb TabMacchine.mdb TabMagazzino.mdb; do
  target="$work/$file"
  if [ -e "$target" ]; then
    echo "kept $target"
    continue
  fi
  # The statements between this file's marker and the next one.
  sql="$(awk -v f="-- file: $file" '
    /^-- file: / { on = ($0 == f); next }
    on { print }' "$schema")"
  if [ -z "$sql" ]; then echo "no schema for $file in $schema" >&2; exit 1; fi
  # Made beside the target and moved into place, so a failure leaves no half-made file.
  tmp="$(mktemp "$work/.$file.XXXXXX")"
  rm -f "$tmp"
  if ! printf '%s\n' "$sql" | sqlite3 -bail "$tmp"; then
    rm -f "$tmp"
    echo "could not create $target" >&2
    exit 1
  fi
  mv "$tmp" "$target"
  echo "created $target"
done
