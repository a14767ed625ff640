#!/usr/bin/env bash
# Installs what the benchmarks compare against (OpenCV), with the build's own packages.
# Only for benchmark runs: the build, the tests and CI never need it.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" libopencv-dev
