// The amplitude path of a channel and the calibration's access to it: the
// route (coarse stages on the relay chain and the extra digital
// attenuation), the DC path, the offset adder, the amplitude with a
// compensation in dB, the frequency-response table, and the 74HC4051 in
// front of the feedback ADC. One class per series.
//
// The calibration values come from the calibration library, which lives
// above the drivers and installs its reader at start-up
// (drv_amp_set_cali_reader, drv/drv_cali_if.h). Without a reader, the
// operations that need calibration values write nothing and answer 0.
#pragma once

#include <stdint.h>

#include "drv/drv_cali_if.h"
#include "platform/fpga_regs.h"

class drv_fpga_t;
class drv_hc595_t;

// The extra digital attenuation of a route: 0, -10 or -20 dB.
struct drv_amp_setting_t {
    double extra_atten_db = 0.0;
};

class drv_amp_t {
public:
    virtual ~drv_amp_t() = default;

    // The route word (coarse-stage word of the amplitude bands) for an
    // amplitude (V peak-to-peak) and offset (V) at the source, with its
    // extra attenuation.
    int get_route(double amplitude, double offset, drv_amp_setting_t& out) const;
    int get_ch_route(int ch) const { return ch_route_[ch == 0 ? 0 : 1]; }
    void set_ch_route(int ch, int route) { ch_route_[ch == 0 ? 0 : 1] = route; }
    // 1 when the new route puts a stage in, 0 when it only takes stages
    // out, 2 when its stages are those of the channel's route. While the
    // channel is on its DC path, any route is 1: its relays go first.
    int classify_route_change(int ch, double amplitude, double offset) const;

    virtual int stage_count() const = 0;
    // The relay bit of a channel's coarse stage (1 ... stage_count), and of
    // its DC path.
    virtual uint16_t stage_bit(int ch, int stage) const = 0;
    virtual uint16_t dc_path_bit(int ch) const = 0;
    // A stage's mask in route words: on the smaller series 8, 4, 16; on the
    // larger 4, 8, 16, 32.
    virtual uint16_t route_mask(int stage) const = 0;
    // The channel's relay bits of a route word, and of all its stages.
    uint16_t route_bits(int ch, int route) const;
    uint16_t all_stage_bits(int ch) const;
    // The stage that amplifies: its presence chooses the adder's amplifier
    // line.
    int amplifier_stage() const { return stage_count(); }

    // One coarse stage of the channel in (1) or out (0); all of them out or
    // in.
    void set_coarse_stage(int ch, int stage, int on);
    void set_all_coarse_out(int ch);
    void set_all_coarse_in(int ch);
    // The FPGA's side of a route: the channel's overload window for its
    // stages (the relays are drv_set_route_relays').
    void set_route(int ch, int route);
    // The DC path at a level (V at the source): DC relay in, coarse stages
    // out, the adder at the level. set_dc_zero: the same for 0 V.
    int set_dc_output(drv_fpga_t* fpga, int ch, double volts);
    int set_dc_zero(drv_fpga_t* fpga, int ch) { return set_dc_output(fpga, ch, 0.0); }
    // The wave DAC's 10-bit full-scale code (larger series).
    virtual int set_dac_fsc(int ch, int code) = 0;
    // The offset adder for an offset at the source, from the adder line of
    // the route (the amplifier line when the route holds the amplifier).
    int set_offset(int ch, int route, double offset);
    // The extra digital attenuation of the setting.
    void set_offset_word(int ch, const drv_amp_setting_t& setting);
    // The amplitude at the source through the route and setting, raised by
    // the compensation (dB).
    int set_amplitude(int ch, int route, const drv_amp_setting_t& setting, double amplitude, double comp_db);
    // The whole amplitude path of a channel for an amplitude (V peak-to-
    // peak at the source) raised by comp_db: the route of the amplitude and
    // route_offset, the extra attenuation, the amplitude and the offset
    // adder at offset (V at the source). Stages going in take their relays
    // first, stages going out last, so the output never sees the larger
    // gain of both routes at once; an output that is on is switched off
    // while the route changes. The route is remembered as the channel's.
    // RESULT_OK, or RESULT_FAIL when the channel is invalid or the amplitude
    // or the offset had no calibration values to be set with.
    int apply_level(int ch, double amplitude, double route_offset, double offset, double comp_db);
    // A wave's amplitude path (amplitude V peak-to-peak and offset V at the
    // source) with its frequency compensation. The compensation lies in the
    // FPGA's frequency-response table of the sheet the calibration picks for
    // the amplitude and offset, loaded when the sheet or the route differs
    // from the loaded table's; the table holds each frequency's compensation
    // below the sheet's largest, so the amplitude is raised by that largest
    // one (apply_level with it). The level is remembered for a reload.
    int apply_wave_level(int ch, double amplitude, double offset);
    // Loads the channel's table again for the level it follows (before any,
    // the power-on level: no amplitude, no offset), and sets that level
    // again with the table's largest compensation while the channel's path
    // holds it: after the calibration's points changed. 1, or 0 when the
    // table could not be built.
    int reload_freq_resp_table(int ch);
    // Builds the channel's frequency-response table for the sheet and
    // writes its words from address 0: 1, or 0 when it could not be built.
    int load_freq_resp_table(int ch, int sheet = 0);

    // Power-on state: no route remembered, no DC path, no table loaded.
    void reset_state()
    {
        ch_route_[0] = ch_route_[1] = 0;
        dc_path_[0] = dc_path_[1] = false;
        freq_resp_[0] = freq_resp_[1] = freq_resp_t();
    }
    void set_dc_path_flag(int ch, bool on) { dc_path_[ch == 0 ? 0 : 1] = on; }

protected:
    // The level the series' amplitude source must give, and setting it.
    virtual int set_source_level(int ch, double level) = 0;

private:
    // The sheet the calibration picks for a level at the source; 0 without
    // a reader that picks one.
    static int freq_resp_sheet(double amplitude, double offset);
    // Loads the sheet's table for a route and remembers what is loaded.
    int load_freq_resp_for(int ch, int route, int sheet);

    // A channel's frequency-response table and the wave level it follows.
    struct freq_resp_t {
        bool followed = false;     // a wave's level was set
        double amplitude = 0.0;    // that level at the source
        double offset = 0.0;
        bool path_holds = false;   // no other level was set on the path since
        bool loaded = false;       // a table was loaded
        int sheet = 0;             // and for what
        int route = 0;
        double largest_db = 0.0;   // its largest compensation
    };

    int ch_route_[2] = {0, 0};
    bool dc_path_[2] = {false, false};
    freq_resp_t freq_resp_[2];
};

class drv_amp_mirel_t : public drv_amp_t {
public:
    int stage_count() const override { return DRV_MIREL_STAGES; }
    uint16_t stage_bit(int ch, int stage) const override;
    uint16_t dc_path_bit(int ch) const override { return DRV_RELAY_MIREL_DC_PATH[ch == 0 ? 0 : 1]; }
    uint16_t route_mask(int stage) const override { return DRV_RELAY_MIREL_STAGES[1][stage - 1]; }
    // Only logs: the smaller series' DAC has a fixed full scale.
    int set_dac_fsc(int ch, int code) override;

protected:
    // The multiplier control voltage for the level.
    int set_source_level(int ch, double level) override;
};

class drv_amp_tovan_t : public drv_amp_t {
public:
    int stage_count() const override { return DRV_TOVAN_STAGES; }
    uint16_t stage_bit(int ch, int stage) const override;
    uint16_t dc_path_bit(int ch) const override { return DRV_RELAY_TOVAN_DC_PATH[ch == 0 ? 0 : 1]; }
    uint16_t route_mask(int stage) const override { return DRV_RELAY_TOVAN_STAGES[0][stage - 1]; }
    // AD9122 0x44/0x45 (channel 1), 0x40/0x41 (channel 2): 1, or 0 for
    // another channel.
    int set_dac_fsc(int ch, int code) override;

protected:
    // The DAC's full-scale code for the level.
    int set_source_level(int ch, double level) override;
};

// The 74HC4051 in front of the feedback ADC: input n (0 ... 7), enabled.
class drv_hc4051_t {
public:
    void select_input(int n);
};

drv_amp_t* drv_get_amp();
drv_hc4051_t* drv_get_hc4051();

// The free forms: the route's relays of a channel; the extra attenuation
// bit of register 158 and, when set, its word; the channel's output switch
// (register 158 bit 0 / 1).
void drv_set_route_relays(drv_hc595_t* relays, int ch, int route);
void drv_set_offset_word(drv_fpga_t* fpga, int ch, const drv_amp_setting_t& setting);
void drv_set_output_switch(drv_fpga_t* fpga, int ch, int on);
int drv_get_output_switch(drv_fpga_t* fpga, int ch);
