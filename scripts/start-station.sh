#!/usr/bin/env bash
# Installs the packages, builds everything, prepares a work folder and starts the station in it.
# The work folder is work-folder/ in the checkout, or $STATION_WORK_DIR. Files already there are
# kept, so settings and databases survive the next start.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
work="${STATION_WORK_DIR:-$root/work-folder}"
bash "$root/scripts/prepare-work-folder.sh" "$build" "$work"
cd "$work"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no display found: the station runs without a window (QT_QPA_PLATFORM=offscreen)"
  export QT_QPA_PLATFORM=offscreen
fi
exec "$work/Velmora"
