// The "Config assistant" task (module 5): every 500 ms it polls the
// reference clock and the frequency counter through the Config task, and
// every 120th cycle (the first 7 s after it starts) it asks for the
// autosave, which writes the settings file only when something changed.
#pragma once

// Thread entry of module 5; never returns.
void* config_assistant_task_main(void* arg);

// The first wait and the cycle time (7000 ms and 500 ms in the product);
// set before the task starts, for tests.
void cfg_assistant_set_timing(unsigned first_wait_ms, unsigned cycle_ms);
