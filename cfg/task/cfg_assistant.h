// The "Config assistant" task (module 5): every 500 ms it polls the
// reference clock and the frequency counter through the Config task, and
// every 120th cycle (the first 7 s after it starts) it asks for the
// autosave, which writes the settings file only when something changed.
#pragma once

// Thread entry of module 5; never returns.
void* config_assistant_task_main(void* arg);

// The function the task waits with, given each wait in ms (when none is
// set it sleeps); set before the task starts, for tests that step the
// task's time themselves.
using cfg_assistant_wait_t = void (*)(unsigned ms);
void cfg_assistant_set_wait(cfg_assistant_wait_t wait);
