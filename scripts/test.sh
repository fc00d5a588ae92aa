#!/usr/bin/env bash
# Builds and runs every test: the normal build with warnings as errors, an ASan + UBSan build,
# ThreadSanitizer builds of the threaded engine tests and of the Qt bridge's worker-thread test,
# short fuzz runs and a format check.
# Ends with one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test || exit 1

# Compiler output is cached between runs of this machine (the five builds share most of it);
# paths are taken relative to the checkout, so another clone of the tree hits the same cache.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1
fi

jobs=$(nproc)
passed=0
failed=0

# Runs ctest in a build folder and adds its counts to the totals.
run_ctest() {
  local dir=$1; shift
  local log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j"$jobs" "$@") 2>&1 | tee "$log" | tail -n 25
  local line total nfail
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    echo "ctest in $dir printed no summary"
  else
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    nfail=$(sed -E 's/.*, ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - nfail))
    failed=$((failed + nfail))
    # What the failed tests said, so that a rare failure can be read after the run.
    if [ "$nfail" -gt 0 ]; then
      grep -E -B3 -A12 '(: Failure|ERROR: AddressSanitizer|runtime error:|WARNING: ThreadSanitizer)' "$log" | head -n 200
    fi
  fi
  rm -f "$log"
}

# Configures and builds one variant (only the given targets when TARGETS is set); a failed
# build counts as one failure.
build() {
  local dir=$1; shift
  local targets=()
  [ -n "${TARGETS:-}" ] && targets=(--target $TARGETS)
  if ! { cmake -S . -B "$dir" -G Ninja -DZD_WERROR=ON "$@" >/dev/null && cmake --build "$dir" -j"$jobs" "${targets[@]}"; }; then
    echo "build of $dir failed"
    failed=$((failed + 1))
    return 1
  fi
}

echo "== format check"
if ! git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror; then
  failed=$((failed + 1))
fi

echo "== tests"
build build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo && run_ctest build-test

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build build-asan -DCMAKE_BUILD_TYPE=Debug -DZD_SANITIZE=ON -DZD_GUI=OFF && run_ctest build-asan

echo "== threaded engine tests under ThreadSanitizer"
TARGETS="zd_core_thread_tests zd_sync_thread_tests zd_monitor_tests" build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_TSAN=ON -DZD_GUI=OFF &&
  run_ctest build-tsan -L tsan

echo "== the Qt bridge with worker threads under ThreadSanitizer"
TARGETS="bridge_run_test" build build-tsan-gui -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_TSAN=ON &&
  run_ctest build-tsan-gui -L tsan

echo "== fuzzing (short runs)"
fuzz_targets=$(ls fuzz/fuzz_*.cpp | xargs -n1 basename | sed 's/\.cpp$//' | tr '\n' ' ')
if TARGETS="$fuzz_targets" CC=clang CXX=clang++ build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_FUZZ=ON -DZD_GUI=OFF -DZD_TESTS=OFF; then
  for f in build-fuzz/fuzz/fuzz_*; do
    name=$(basename "$f")
    corpus=$(mktemp -d)
    cp -r "fuzz/corpus/${name#fuzz_}/." "$corpus/" 2>/dev/null || true
    if "$f" -max_total_time=15 -rss_limit_mb=2048 "$corpus" >"build-fuzz/$name.log" 2>&1; then
      passed=$((passed + 1)); echo "$name: ok"
    else
      failed=$((failed + 1)); echo "$name: FAILED"; tail -n 30 "build-fuzz/$name.log"
    fi
    rm -rf "$corpus"
  done
fi

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
