// The source holder of the channel modes (modulation types, sweep, burst):
// 0 internal, 1 external, and for sweep and burst 2 manual. Copying the
// owner copies the value.
#pragma once

struct mode_source_t {
    int value = 0;
};

inline void mode_source_set(mode_source_t* holder, int source) { holder->value = source; }
inline int mode_source_get(const mode_source_t* holder) { return holder->value; }
