#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: in a normal build,
# with AddressSanitizer and UndefinedBehaviorSanitizer, and with
# ThreadSanitizer (the whole-process tests too); then the fuzz targets.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripts/common.sh"
vek_install_missing
vek_start_rpcbind

# Sanitizer reports with their stacks; leaks fail a test.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# A race report ends the process that made it, so its test fails; each
# suppression in scripts/tsan.supp has its reason beside it.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$VEK_ROOT/scripts/tsan.supp}"

status=0
echo "== folder table =="
bash "$VEK_ROOT/scripts/check_layers.sh" || status=1

# Runs a suite and prints its wall time.
run_suite() {
  local name="$1" dir="$2"; shift 2
  local start="$SECONDS"
  if ! ctest --test-dir "$dir" -j "$VEK_JOBS" --output-on-failure --timeout 900 "$@"; then
    status=1
  fi
  echo "-- $name suite: $((SECONDS - start)) s wall time"
}

echo "== normal build =="
vek_build "$VEK_ROOT/build" RelWithDebInfo

# The sanitizer builds, the fuzz build and the bounded fuzz runs go on behind
# the suites, one after the other; each step leaves its log and its result.
steps="$(mktemp -d)"
fuzz_dir="$VEK_ROOT/build-fuzz"
fuzz_runs() {
  local result=0 start="$SECONDS"
  for target in "$fuzz_dir"/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    local name work
    name="$(basename "$target" _fuzz)"
    work="$(mktemp -d)"
    [ -d "$VEK_ROOT/fuzz/corpus/$name" ] && cp -r "$VEK_ROOT/fuzz/corpus/$name/." "$work/"
    echo "-- $name"
    if ! "$target" -max_total_time="${VEK_FUZZ_SECONDS:-30}" -print_final_stats=1 "$work" \
         > "$fuzz_dir/$name.log" 2>&1; then
      tail -n 40 "$fuzz_dir/$name.log"
      result=1
    fi
    rm -rf "$work"
  done
  echo "-- fuzz runs: $((SECONDS - start)) s wall time"
  return "$result"
}
step() {
  local name="$1"; shift
  if "$@" > "$steps/$name.log" 2>&1; then echo 0 > "$steps/$name.rc"; else echo 1 > "$steps/$name.rc"; fi
}
(
  step asan vek_build "$VEK_ROOT/build-asan" Debug -DVEK_SANITIZE=ON -DVEK_BENCH=OFF
  step tsan vek_build "$VEK_ROOT/build-tsan" RelWithDebInfo -DVEK_TSAN=ON -DVEK_BENCH=OFF
  step fuzz_build env CC=clang CXX=clang++ bash -c 'cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVEK_FUZZ=ON -DVEK_TESTS=OFF -DVEK_BENCH=OFF >/dev/null && cmake --build "$2" -j "$3" --target vek_fuzz_all' \
      _ "$VEK_ROOT" "$fuzz_dir" "$VEK_JOBS"
  if [ "$(cat "$steps/fuzz_build.rc")" = 0 ]; then step fuzz fuzz_runs; else echo 1 > "$steps/fuzz.rc"; fi
) &
behind=$!

# Waits for a step; on failure shows the end of its log. 0 when it passed.
step_passed() {
  while [ ! -f "$steps/$1.rc" ]; do sleep 1; done
  if [ "$(cat "$steps/$1.rc")" != 0 ]; then
    tail -n 60 "$steps/$1.log"
    status=1
    return 1
  fi
}

run_suite normal "$VEK_ROOT/build"

echo "== sanitizer build =="
if step_passed asan; then run_suite ASan "$VEK_ROOT/build-asan"; fi

echo "== thread sanitizer build =="
if step_passed tsan; then run_suite TSan "$VEK_ROOT/build-tsan"; fi

echo "== fuzz targets (bounded runs) =="
step_passed fuzz_build || true
step_passed fuzz || true
[ -f "$steps/fuzz.log" ] && cat "$steps/fuzz.log"
wait "$behind" || true
rm -rf "$steps"

if [ "$status" -eq 0 ]; then echo "all suites passed"; fi
exit "$status"
