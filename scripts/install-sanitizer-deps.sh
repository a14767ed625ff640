#!/usr/bin/env bash
# Installs what the instrumented builds need besides the build's own packages: clang with its
# sanitizer and libFuzzer runtimes and the symbolizer for readable reports. Only for
# run-sanitizers.sh, run-thread-sanitizer.sh and run-fuzz.sh (CI runs the first and the
# last): the ordinary build and tests never need it.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" clang-14 libclang-rt-14-dev llvm-14
