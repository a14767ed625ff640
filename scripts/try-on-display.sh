#!/usr/bin/env bash
# try-on-display.sh [WORK_DIR]
# Runs the station on a virtual display, on line against the simulated controller (COM1) with
# the simulated read/write head (COM3) for Rifolio, so that both programs can be used and
# looked at with xdotool and screenshots. The virtual screen is 1366 x 768 (or $STATION_SCREEN,
# e.g. 1600x1200x24), the size every window is made to fit. Prints the display and the process
# ids; ends them all when it is interrupted. The work folder (default work-display/ in the checkout) is set
# up like the start command's, with settings line 9 set to COM1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-desktop-tools.sh"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
work="${1:-$root/work-display}"
bash "$root/scripts/prepare-work-folder.sh" "$build" "$work"
# On line: line 9 (port) 1, line 10 (baud) 2; the head found by its description.
awk 'BEGIN { RS = ORS = "\r\n" } NR == 9 { $0 = "1" } NR == 10 { $0 = "2" } { print }' \
  "$work/TaraQv.TXT" > "$work/TaraQv.TXT.new"
mv "$work/TaraQv.TXT.new" "$work/TaraQv.TXT"
printf 'Balluff head\r\n' > "$work/DriverBalluff.TXT"

display="${STATION_DISPLAY:-:97}"
Xvfb "$display" -screen 0 "${STATION_SCREEN:-1366x768x24}" >/dev/null 2>&1 &
xvfb=$!
"$build/bin/run_peers" "$work/ports.txt" move >/dev/null &
peers=$!
station=
trap 'kill $station $peers $xvfb 2>/dev/null || true' EXIT INT TERM
sleep 1
cd "$work"
DISPLAY="$display" STATION_PORTS="$work/ports.txt" ./Velmora &
station=$!
echo "display $display: station $station, peers $peers, Xvfb $xvfb"
echo "e.g. DISPLAY=$display xdotool key Return; DISPLAY=$display import -window root shot.png"
wait $station
