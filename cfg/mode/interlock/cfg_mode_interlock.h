// The run-mode interlock: six channel features claim the shared external
// trigger and modulation input, the trigger output or the sync output. When
// one of them is switched on, or a channel's run mode wakes a dormant one,
// the conflicting feature is switched off, on either channel, and the UI is
// told which. Part of the configuration root; it has no data of its own and
// runs only in the Config task.
#pragma once

// Conflict kinds; 5 to 10 are also the UI notice kinds.
enum cfg_interlock_kind_t {
    CFG_INTERLOCK_MOD_SOURCE = 5,
    CFG_INTERLOCK_SYNC = 6,
    CFG_INTERLOCK_SWEEP_SOURCE = 7,
    CFG_INTERLOCK_SWEEP_TRIG_OUT = 8,
    CFG_INTERLOCK_BURST_SOURCE = 9,
    CFG_INTERLOCK_BURST_TRIG_OUT = 10,
    CFG_INTERLOCK_NONE = 11,
};

class cfg_mode_interlock_t {
public:
    // Hooks of the features' setters, with the feature's channel and new
    // value; each answers 1.
    int on_mod_source(int ch, int source);
    int on_sync_state(int ch, int state);
    int on_sweep_source(int ch, int source);
    int on_sweep_trig_out(int ch, int on);
    int on_burst_source(int ch, int source);
    int on_burst_trig_out(int ch, int trig_out);
    // The channel has just stored its new run mode: what the other channel
    // holds of the shared input and outputs is cleared, without a notice.
    int on_wave_switch(int ch);

    // The kind on channel e that conflicts with kind k switched on at
    // channel s; CFG_INTERLOCK_NONE for none.
    int find_conflict(int s, int e, int k);

private:
    void resolve(int ch, int kind);
    // 1 when the feature is off afterwards.
    int switch_off(int ch, int kind);
};
