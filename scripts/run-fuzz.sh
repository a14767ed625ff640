#!/usr/bin/env bash
# run-fuzz.sh [seconds] [harness...]
# Builds the fuzz harnesses of fuzz/ with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) into build-fuzz/ (or $BUILD_DIR) and runs each harness
# (every one when none is named) for the given seconds (default 60), $FUZZ_JOBS at a time
# (default 3). Each harness starts from its seeds in fuzz/corpus/<harness>/ and the inputs of
# fuzz/regressions/<harness>/, and keeps what it learns in build-fuzz/corpus/<harness>/. A
# crash, hang (an input that takes more than $FUZZ_TIMEOUT seconds, default 25), leak or
# sanitizer report ends that harness; its input is saved under build-fuzz/findings/<harness>/
# and the script fails. Logs: build-fuzz/logs/<harness>.log.
source "$(dirname "$0")/instrumented-build.sh"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
build="${BUILD_DIR:-$root/build-fuzz}"
jobs="${FUZZ_JOBS:-3}"
timeout="${FUZZ_TIMEOUT:-25}"

instrumented_build "$build" -DSTATION_SANITIZE="address;undefined" -DSTATION_FUZZ=ON -- fuzz_programs
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do harnesses+=("$(basename "$dir")"); done
fi

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/logs"

run_one() {
  local h="$1" program="$build/fuzz/fuzz_$1"
  local corpus="$build/corpus/$h" findings="$build/findings/$h"
  mkdir -p "$corpus" "$findings"
  local seeds=("$root/fuzz/corpus/$h")
  [ -d "$root/fuzz/regressions/$h" ] && seeds+=("$root/fuzz/regressions/$h")
  "$program" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$build/logs/$h.log" 2>&1
}

for h in "${harnesses[@]}"; do
  [ -x "$build/fuzz/fuzz_$h" ] || { echo "no harness $h" >&2; exit 1; }
  rm -rf "$build/findings/$h"
done
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzzing $h for $seconds s"
  run_one "$h" &
done
wait || true
failed=()
for h in "${harnesses[@]}"; do
  runs="$(awk '/^stat::number_of_executed_units/ { n = $2 } END { print n }' "$build/logs/$h.log" 2>/dev/null || true)"
  echo "$h: ${runs:-?} inputs run"
  if [ -n "$(ls -A "$build/findings/$h" 2>/dev/null)" ] || grep -qE '^(==[0-9]+==ERROR|SUMMARY: )' "$build/logs/$h.log"; then
    failed+=("$h")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  for h in "${failed[@]}"; do
    echo "FOUND in $h (see $build/logs/$h.log):" >&2
    ls "$build/findings/$h" >&2
  done
  exit 1
fi
echo "no crash, hang, leak or report"
