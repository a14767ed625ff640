#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer (clang) into
# build-asan/ (or $BUILD_DIR) and runs every test there. Leaks are checked; the only leaks
# let through are those of scripts/lsan-suppressions.txt, inside Qt's own libraries. Every
# report fails the test that made it. Extra arguments go to ctest (e.g. -R dataset).
source "$(dirname "$0")/instrumented-build.sh"
build="${BUILD_DIR:-$root/build-asan}"
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:abort_on_error=0:print_summary=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:report_error_type=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
instrumented_build "$build" -DSTATION_SANITIZE="address;undefined"
instrumented_ctest "$build" "$@"
