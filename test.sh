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

run_suite() {
  local dir="$1"; shift
  if ! ctest --test-dir "$dir" -j "$VEK_JOBS" --output-on-failure --timeout 300 "$@"; then
    status=1
  fi
}

echo "== normal build =="
vek_build "$VEK_ROOT/build" RelWithDebInfo
run_suite "$VEK_ROOT/build"

echo "== sanitizer build =="
vek_build "$VEK_ROOT/build-asan" Debug -DVEK_SANITIZE=ON -DVEK_BENCH=OFF
run_suite "$VEK_ROOT/build-asan"

echo "== thread sanitizer build =="
vek_build "$VEK_ROOT/build-tsan" RelWithDebInfo -DVEK_TSAN=ON -DVEK_BENCH=OFF
run_suite "$VEK_ROOT/build-tsan"

echo "== fuzz targets (bounded runs) =="
fuzz_dir="$VEK_ROOT/build-fuzz"
if CC=clang CXX=clang++ cmake -S "$VEK_ROOT" -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DVEK_FUZZ=ON -DVEK_TESTS=OFF -DVEK_BENCH=OFF >/dev/null &&
   cmake --build "$fuzz_dir" -j "$VEK_JOBS" --target vek_fuzz_all; then
  for target in "$fuzz_dir"/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name="$(basename "$target" _fuzz)"
    work="$(mktemp -d)"
    [ -d "$VEK_ROOT/fuzz/corpus/$name" ] && cp -r "$VEK_ROOT/fuzz/corpus/$name/." "$work/"
    echo "-- $name"
    if ! "$target" -max_total_time="${VEK_FUZZ_SECONDS:-30}" -print_final_stats=1 "$work" \
         > "$fuzz_dir/$name.log" 2>&1; then
      tail -n 40 "$fuzz_dir/$name.log"
      status=1
    fi
    rm -rf "$work"
  done
else
  status=1
fi

if [ "$status" -eq 0 ]; then echo "all suites passed"; fi
exit "$status"
