# Sourced by run-sanitizers.sh, run-thread-sanitizer.sh and run-fuzz.sh: installs the packages,
# then instrumented_build DIR [cmake options...] -- [targets...] configures DIR with clang and
# builds the targets (everything when none is named), and instrumented_ctest DIR [ctest
# arguments...] runs tests there offscreen, half the cores at a time ($JOBS).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-sanitizer-deps.sh"   # the build's own packages with them

llvm_bin=/usr/lib/llvm-14/bin
export ASAN_SYMBOLIZER_PATH="$llvm_bin/llvm-symbolizer"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

instrumented_build() {
  local dir="$1"; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$llvm_bin/clang" -DCMAKE_CXX_COMPILER="$llvm_bin/clang++" \
    "${options[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$(nproc)"
  fi
}

instrumented_ctest() {
  local dir="$1"; shift
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure \
    -j "${JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}" --timeout 600 "$@"
}
