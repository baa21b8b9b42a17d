#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once in a normal build
# and once with AddressSanitizer and UndefinedBehaviorSanitizer.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripts/common.sh"
vek_install_missing
vek_start_rpcbind

status=0
run_suite() {
  local dir="$1"
  if ! ctest --test-dir "$dir" -j "$VEK_JOBS" --output-on-failure --timeout 300; then
    status=1
  fi
}

echo "== normal build =="
vek_build "$VEK_ROOT/build" RelWithDebInfo
run_suite "$VEK_ROOT/build"

echo "== sanitizer build =="
vek_build "$VEK_ROOT/build-asan" Debug -DVEK_SANITIZE=ON -DVEK_BENCH=OFF
run_suite "$VEK_ROOT/build-asan"

exit "$status"
