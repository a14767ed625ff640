#!/usr/bin/env bash
# Builds the tree with ThreadSanitizer (clang) into build-tsan/ (or $BUILD_DIR) and runs the
# video and filter tests there: the platform's video, streaming and component layers, the
# filter libraries, and the station's video chain, main-window video and frame handler.
# Reports that lie wholly inside Qt's own libraries are let through by
# scripts/tsan-suppressions.txt (each entry says why); any other report fails its test.
# Extra arguments go to ctest.
source "$(dirname "$0")/instrumented-build.sh"
build="${BUILD_DIR:-$root/build-tsan}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan-suppressions.txt"
instrumented_build "$build" -DSTATION_SANITIZE=thread
instrumented_ctest "$build" \
  -L '^(platform/(video|dshow|com|win32)/|filters/|station/station_(video_chain|main_video|frame_handler)_test$)' "$@"
