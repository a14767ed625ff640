#!/usr/bin/env bash
# prepare-work-folder.sh BUILD_DIR WORK_DIR
# Puts the programs and the files that come with the station into a work folder. Existing
# files are kept; the sample settings start the station offline (line 9 = 0).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
work="$2"
mkdir -p "$work"
for f in "$root"/data/*; do
  name="$(basename "$f")"
  case "$name" in
    *.sql|*.md) continue ;;
  esac
  [ -e "$work/$name" ] || cp "$f" "$work/$name"
done
for prog in Velmora Rifolio; do
  if [ -x "$build/bin/$prog" ]; then cp -f "$build/bin/$prog" "$work/$prog"; fi
done
if [ -x "$root/scripts/create-databases.sh" ]; then
  bash "$root/scripts/create-databases.sh" "$work"
fi
