// The sync output. It follows one of the two channels; it is refused where
// the hardware gives no sync signal (a noise or DC carrier, a sweeping or
// bursting channel, a carrier above the series' sync frequency limit), is
// switched off again when a later change makes it impossible, and takes the
// shared connector from its other users when it is switched on. Device-wide;
// used only in the Config task.
#pragma once

#include <array>
#include <string>

#include "cfg/root/cfg_settings_keys.h"
#include "core/message.h"

// The two settings keys of the sync output, state and channel; they carry
// no channel prefix.
class cfg_sync_xml_t {
public:
    cfg_sync_xml_t();
    cfg_key_table_t<2> table;
};

class cfg_sync_main_t {
public:
    cfg_sync_main_t() = default;

    // State 0, channel 0; nothing reaches the hardware.
    void init();
    // 1; -12 when the check refuses state 1 (nothing changes); -13 for a
    // state other than 0 or 1. Switching on claims the shared connector.
    int set_state(int on);
    int get_state() const { return state; }
    // 1; -13 for a channel other than 0 or 1, or when the check refuses the
    // present state on the new channel (the old channel stays).
    int set_ch(int ch);
    int get_ch() const { return channel; }
    // Whether the state is possible on the sync channel: 1 allowed, 0
    // refused, with the UI notice of a wave type or frequency refusal.
    int check(int on);
    // The series' sync frequency limit in Hz.
    double max_frq() const;
    // The state to the driver: on only while the followed channel's output is.
    void output();
    void refresh() { output(); }
    // After a change of a basic wave: a state the check now refuses ends.
    void recheck();
    // A noise or DC carrier on the sync channel ends the sync output, no notice.
    void on_wave_change(int ch, int type);

    // A load keeps each value in force whose key is missing or holds
    // anything but 0 or 1. Apply switches on only what the check allows:
    // a refused loaded state becomes 0 (one notice) and the driver gets 0.
    void save(const std::string& path);
    void load(const std::string& path);
    void apply();

private:
    // The state stored and pushed, with the connector claim for 1.
    void store_state(int on);

    int state = 0;
    int channel = 0;
    cfg_sync_xml_t keys;
};

// Registers the two sync message classes (state, then channel) with the
// Config task's receiver.
void cfg_sync_register_messages(message_receive_t& receiver);
