#!/usr/bin/env bash
# Installs what it takes to run both programs on a virtual display and look at them:
# Xvfb, xdotool to press and type, ImageMagick's import for screenshots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" xvfb xauth xdotool imagemagick
