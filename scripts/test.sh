#!/usr/bin/env bash
# Checks the sources' format, then builds and runs every test: the normal build, then the same
# tests under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target for a short while (VELK_FUZZ_SECONDS, 20 by default) on its seed corpus and fresh
# inputs, in a clang build instrumented as a whole.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
jobs=$(nproc)

# One format for the tree (.clang-format): a line that drifted fails the run before anything builds.
find platform installer tests bench fuzz demo \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELK_SANITIZE=ON -DVELK_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")

fuzz_seconds=${VELK_FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELK_FUZZ=ON -DVELK_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
# Each run keeps what it found (new inputs, a crashing input and its log) in build-fuzz/runs;
# the seed corpus in fuzz/corpus is only read.
rm -rf build-fuzz/runs
mkdir -p build-fuzz/runs
fuzz_one() {
  local name; name=$(basename "$1")
  mkdir -p "build-fuzz/runs/$name"
  if SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$1" -max_total_time="$2" -timeout=25 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/runs/$name/" "build-fuzz/runs/$name" "fuzz/corpus/$name" \
       >"build-fuzz/runs/$name.log" 2>&1; then
    echo "$name: $(grep -a -E '^#[0-9]+[[:space:]]+DONE' "build-fuzz/runs/$name.log" | tail -n 1)"
  else
    echo "$name: FAILED, input and log in build-fuzz/runs/$name/"
    tail -n 40 "build-fuzz/runs/$name.log"
    return 1
  fi
}
export -f fuzz_one
ls build-fuzz/fuzz/*_fuzz | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$fuzz_seconds"
