#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs the instrument on the
# simulated platform in the foreground. Ctrl-C stops it cleanly.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripts/common.sh"
vek_install_missing
vek_build "$VEK_ROOT/build-release" Release -DVEK_TESTS=OFF -DVEK_BENCH=OFF
vek_start_rpcbind
exec "$VEK_ROOT/build-release/app/vek_awg"
