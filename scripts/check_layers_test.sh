#!/usr/bin/env bash
# The folder-table check on small trees: a tree that follows the table
# passes, and each kind of forbidden include is named by file and line.
set -uo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/check_layers.sh"
table="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/layers.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0; passed=0

# tree FILE=TEXT ...: a fresh tree with those files.
tree() {
    rm -rf "$work/t"
    mkdir -p "$work/t"
    local spec
    for spec in "$@"; do
        mkdir -p "$work/t/$(dirname "${spec%%=*}")"
        printf '%b\n' "${spec#*=}" > "$work/t/${spec%%=*}"
    done
}

# expect NAME STATUS [TEXT]: the check's exit status, and TEXT in its output.
expect() {
    local name="$1" want="$2" text="${3:-}" out status
    out="$(bash "$check" "$work/t" "$table" 2>&1)"
    status=$?
    if [ "$status" -ne "$want" ] || { [ -n "$text" ] && [[ "$out" != *"$text"* ]]; }; then
        echo "FAILED: $name (status $status, wanted $want${text:+, output with: $text})"
        echo "$out" | sed 's/^/    /'
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
}

tree 'core/a.cpp=#include "core/a.h"\n#include "platform/plat.h"\n#include <vector>' \
     'cfg/task/t.cpp=#include "cfg/root/r.h"\n#include "remote/scpi_main.h"\n#include "drv/drv_if.h"' \
     'cfg/x/f.cpp=#include "drv/flash/drv_flash_ops.h"\n#include "drv/fpga/drv_fpga_ops.h"' \
     'drv/fpga/drv_fpga.cpp=#include "platform/fpga_regs.h"\n#include "platform/board_io.h"' \
     'platform/sim/s.cpp=#include "platform/plat.h"\n#include "platform/fpga_regs.h"' \
     'tests/x_test.cpp=#include "platform/sim/s.h"\n#include "cfg/task/t.h"' \
     'main.cpp=#include "cfg/task/t.h"\n#include "vxi11.h"'
expect "a tree that follows the table" 0

tree 'core/a.cpp=#include "platform/plat.h"\n#include "dev/dev_if.h"'
expect "core including dev" 1 'core/a.cpp:2: includes "dev/dev_if.h"'

tree 'drv/d.h=#pragma once\n#include "remote/scpi_main.h"'
expect "drv including remote" 1 'drv/d.h:2: includes "remote/scpi_main.h"'

tree 'cfg/x/f.cpp=#include "drv/drv_if.h"\n#include "drv/fpga/drv_fpga.h"'
expect "cfg including a driver object's header" 1 'cfg/x/f.cpp:2: includes "drv/fpga/drv_fpga.h"'

tree 'cfg/x/f.cpp=#include "core/result.h"\n#include "platform/board_io.h"\n#include "platform/fpga_regs.h"'
expect "cfg including the register map" 1 'cfg/x/f.cpp:3: includes "platform/fpga_regs.h"'

tree 'platform/p.cpp=#include "platform/sim/sim_fpga.h"'
expect "platform including the simulation" 1 'platform/p.cpp:1:'

tree 'main.cpp=#include "cfg/task/t.h"\n#include "platform/sim/sim_fpga.h"'
expect "main including the simulation" 1 'main.cpp:2:'

tree 'platform/sim/s.cpp=#include "drv/drv_if.h"'
expect "simulation including drv" 1 'platform/sim/s.cpp:1:'

tree 'dev/x/deep.cpp=  #  include "cfg/root/cfg_main.h"'
expect "an include written with blanks, in a sub-folder" 1 'dev/x/deep.cpp:1:'

# Inside cfg/: the features reach the root through its accessor only, and
# the limits and the types lie below every feature.
tree 'cfg/mode/sweep/s.cpp=#include "cfg/root/cfg_access.h"\n#include "cfg/task/cfg_msg.h"\n#include "cfg/channel/bswv/b.h"\n#include "cfg/scpi/scpi_keys.h"\n#include "cfg/types/t.h"' \
     'cfg/task/t.cpp=#include "cfg/root/cfg_main.h"\n#include "cfg/mode/sweep/s.h"' \
     'cfg/scpi/scpi_register_all.cpp=#include "cfg/mode/sweep/scpi_swwv.h"' \
     'cali/c.cpp=#include "cfg/mode/sweep/s.h"\n#include "cfg/root/cfg_main.h"'
expect "a cfg tree that uses downward" 0

tree 'cfg/mode/sweep/s.cpp=#include "cfg/mode/sweep/s.h"\n#include "cfg/root/cfg_main.h"'
expect "a feature including the root's model header" 1 'cfg/mode/sweep/s.cpp:2: includes "cfg/root/cfg_main.h"'

tree 'cfg/limits/l.h=#pragma once\n#include "cfg/types/t.h"\n#include "cfg/mode/mod/cfg_mod.h"'
expect "the limits including a feature" 1 'cfg/limits/l.h:3: includes "cfg/mode/mod/cfg_mod.h"'

tree 'cfg/types/t.h=#pragma once\n#include "cfg/limits/cfg_bswv_type.h"'
expect "the types including the limits" 1 'cfg/types/t.h:2:'

tree 'cfg/scpi/scpi_keys.cpp=#include "cfg/channel/cfg_wv_msg.h"'
expect "a shared key reader including a feature" 1 'cfg/scpi/scpi_keys.cpp:1:'

tree 'cfg/channel/c.cpp=#include "cfg/task/cfg_task.h"'
expect "a feature including the task" 1 'cfg/channel/c.cpp:1:'

tree 'cali/proc/p.cpp=#include "cali/cali.h"\n#include "drv/drv_cali_ops.h"\n#include "drv/drv_if.h"' \
     'cali/data/d.cpp=#include "drv/drv_cali_if.h"\n#include "cfg/task/cfg_msg.h"'
expect "calibration through the facade and its operations header" 0

tree 'cali/proc/p.cpp=#include "drv/drv_cali_ops.h"\n#include "drv/fpga/drv_fpga.h"'
expect "calibration including an FPGA driver header" 1 'cali/proc/p.cpp:2: includes "drv/fpga/drv_fpga.h"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
