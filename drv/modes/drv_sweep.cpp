// The sweep drivers of the facade. A sweep runs on the modulation path: the
// FM type code switches it on, the modulating-frequency word is its rate,
// the FM deviation half its span and the carrier word its centre; the
// channel's profile table shapes the frequency over one sweep. The trigger
// source, edge and output share the channel control and routing registers
// with the burst.
#include <algorithm>
#include <cmath>

#include <glog/logging.h>

#include "core/err_lib_error.h"
#include "core/result.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_hc595.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/drv_op_scope.h"
#include "platform/fpga_regs.h"
#include "drv/fpga/drv_scaling.h"
#include "drv/wave/drv_wave_data.h"
#include "platform/board_io.h"

using drv_trace::args_t;
using drv_trace::op_scope_t;

namespace {

enum { SOURCE_INT = 0, SOURCE_EXT = 1, SOURCE_MAN = 2 };
enum { MODE_LINE = 0, MODE_LOG = 1 };
enum { DIRECTION_UP = 0 };
// The configuration's FM type, whose deviation is half the span.
constexpr int kFmType = 2;
// The kind of a profile's content key (drv_content_key).
constexpr int kProfileKind = 101;

drv_fpga_t* fpga() { return drv_get_fpga(); }

bool refused_channel(const char* op, int ch)
{
    if (ch == 0 || ch == 1) {
        return false;
    }
    std::string name = op;
    err_lib_invalid_parameter_int(name, ch);
    return true;
}

uint16_t source_code(int source)
{
    switch (source) {
    case SOURCE_MAN: return DRV_TRIGGER_CODE_MAN;
    case SOURCE_INT: return DRV_TRIGGER_CODE_INT;
    default: return DRV_TRIGGER_CODE_EXT;
    }
}

uint16_t hardware_source(int ch)
{
    return static_cast<uint16_t>((fpga()->reg_read(drv_ch_regs(ch).ctrl) & DRV_CH_CTRL_TRIGGER_SOURCE_MASK) >>
                                 DRV_TRIGGER_SOURCE_SHIFT);
}

bool holds_trig_out(int ch)
{
    const bool ch2 = (fpga()->reg_read(DRV_REG_ROUTING) & DRV_ROUTING_TRIG_OUT_CH) != 0;
    return ch2 == (ch == 1);
}

// The repetition rate as the modulating DDS word of the FM path.
uint64_t rate_word(double hz)
{
    const double clock = DRV_FPGA_CLOCK_HZ / DRV_MOD_FRQ_FM_CLOCK_DIVIDER;
    const double full = std::ldexp(1.0, DRV_MOD_FRQ_WORD_BITS);
    double w = std::nearbyint(hz / clock * full);
    return w >= full ? (uint64_t(1) << DRV_MOD_FRQ_WORD_BITS) - 1 : static_cast<uint64_t>(w);
}

// The logarithmic profile into out's DRV_SWEEP_PROFILE_POINTS points: point
// i is (f_i - start) / (stop - start) x 65535 - 32767, truncated, with
// f_i = start x 10^(i / 4096 x log10(stop / start)), the same as
// start x e^(i k) with k = ln(stop / start) / 4096, taken as
// e^(64 b k) x e^(j k) for i = 64 b + j; in reverse order when down; flat at
// the bottom where start and stop give no logarithmic sweep. Each run of 64
// points is computed into a small buffer, then copied to its place once.
inline __attribute__((always_inline)) void log_points(double start, double stop, bool down, int16_t* out)
{
    constexpr int kRun = 64;
    constexpr int kPoints = DRV_SWEEP_PROFILE_POINTS;
    static_assert(kPoints % kRun == 0, "whole runs");
    if (!(stop > start) || !(start > 0)) {
        std::fill_n(out, kPoints, static_cast<int16_t>(-32767));
        return;
    }
    const double k = std::log(stop / start) / kPoints;
    double within[kRun];
    for (int j = 0; j < kRun; ++j) {
        within[j] = std::exp(j * k);
    }
    const double scale = start / (stop - start) * (32767.0 - (-32768.0));
    for (int b = 0; b < kPoints / kRun; ++b) {
        const double run = std::exp(b * kRun * k);
        int16_t points[kRun];
        for (int j = 0; j < kRun; ++j) {
            const int v = static_cast<int>((run * within[j] - 1.0) * scale - 32767.0);
            points[j] = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
        }
        if (down) {
            std::reverse_copy(points, points + kRun, out + kPoints - kRun * (b + 1));
        } else {
            std::copy(points, points + kRun, out + kRun * b);
        }
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DRV_SWEEP_AVX2_POINTS 1
// The same points four at a time on a processor with AVX2: the same
// multiplications and subtractions, none fused. Chosen at the call rather
// than by the loader, so a sanitizer's runtime has started before.
__attribute__((target("avx2"))) void log_points_avx2(double start, double stop, bool down, int16_t* out)
{
    log_points(start, stop, down, out);
}
#endif

void log_profile(double start, double stop, bool down, int16_t* out)
{
#ifdef DRV_SWEEP_AVX2_POINTS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        log_points_avx2(start, stop, down, out);
        return;
    }
#endif
    log_points(start, stop, down, out);
}

}  // namespace

int drv_if_t::set_sweep_state(int ch, int state)
{
    op_scope_t op("set_sweep_state", ch, [&] { return args_t()("state", state).str(); });
    if (refused_channel("drv_if_t::set_sweep_state", ch)) {
        return RESULT_INVALID_PARAM;
    }
    const int mod_ctrl = DRV_REG_MOD_CTRL[ch];
    if (state == 1) {
        uint16_t v = fpga()->reg_read(mod_ctrl);
        fpga()->reg_write(mod_ctrl, static_cast<uint16_t>((v & ~DRV_MOD_CTRL_TYPE_MASK) | DRV_MOD_TYPE_CODE_FM));
    } else if (state == 0) {
        fpga()->reg_set_bits(mod_ctrl, DRV_MOD_CTRL_TYPE_MASK, false);
        fpga()->reg_set_bits(drv_ch_regs(ch).ctrl, DRV_CH_CTRL_TRIGGER_ENABLE, false);
        set_sweep_trig_out(ch, 0);
        const uint16_t code = hardware_source(ch);
        if (code == DRV_TRIGGER_CODE_EXT || code == DRV_TRIGGER_CODE_MAN) {
            set_sweep_source(ch, SOURCE_INT);
        }
    }
    return RESULT_OK;
}

int drv_if_t::set_sweep_time(int ch, double seconds)
{
    op_scope_t op("set_sweep_time", ch, [&] { return args_t()("time", seconds).str(); });
    if (refused_channel("drv_if_t::set_sweep_time", ch)) {
        return RESULT_INVALID_PARAM;
    }
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        LOG(WARNING) << "drv_if_t::set_sweep_time: time " << seconds << " s not taken";
        return RESULT_OK;
    }
    const uint64_t word = rate_word(1.0 / seconds);
    for (int i = 0; i < 3; ++i) {
        fpga()->reg_write(DRV_REG_MOD_FRQ[ch][i], static_cast<uint16_t>((word >> (16 * i)) & 0xFFFF));
    }
    return RESULT_OK;
}

int drv_if_t::set_sweep_frq(int ch, double centre_hz, double span_hz, double phase)
{
    op_scope_t op("set_sweep_frq", ch,
                  [&] { return args_t()("centre", centre_hz)("span", span_hz)("phase", phase).str(); });
    if (refused_channel("drv_if_t::set_sweep_frq", ch)) {
        return RESULT_INVALID_PARAM;
    }
    set_mod_depth(ch, kFmType, span_hz / 2);
    set_frequency(ch, centre_hz, phase);
    return RESULT_OK;
}

int drv_if_t::set_sweep_source(int ch, int source)
{
    op_scope_t op("set_sweep_source", ch, [&] { return args_t()("source", source).str(); });
    if (refused_channel("drv_if_t::set_sweep_source", ch)) {
        return RESULT_INVALID_PARAM;
    }
    const int ctrl = drv_ch_regs(ch).ctrl;
    if (source == SOURCE_EXT) {
        fpga()->reg_set_bits(ctrl, DRV_CH_CTRL_TRIGGER_ENABLE, true);
        if (holds_trig_out(ch)) {
            set_sweep_trig_out(ch, 0);
        }
        drv_get_hc595()->set_switch(0, 0);
        fpga()->reg_set_bits(DRV_REG_ROUTING, DRV_ROUTING_EXT_INPUT_PATH, false);
    } else if (source == SOURCE_MAN) {
        fpga()->reg_set_bits(ctrl, DRV_CH_CTRL_TRIGGER_ENABLE, true);
    } else if (source == SOURCE_INT) {
        fpga()->reg_set_bits(ctrl, DRV_CH_CTRL_TRIGGER_ENABLE, false);
    }
    uint16_t v = fpga()->reg_read(ctrl);
    v = static_cast<uint16_t>((v & ~DRV_CH_CTRL_TRIGGER_SOURCE_MASK) |
                              (source_code(source) << DRV_TRIGGER_SOURCE_SHIFT));
    fpga()->reg_write(ctrl, v);
    fpga()->reg_set_bits(DRV_REG_MOD_CTRL[ch], DRV_MOD_CTRL_EXTERNAL, false);
    return RESULT_OK;
}

int drv_if_t::set_sweep_edge(int ch, int edge)
{
    op_scope_t op("set_sweep_edge", ch, [&] { return args_t()("edge", edge).str(); });
    if (refused_channel("drv_if_t::set_sweep_edge", ch)) {
        return RESULT_INVALID_PARAM;
    }
    fpga()->reg_set_bits(drv_ch_regs(ch).ctrl, DRV_CH_CTRL_EDGE, edge == 0);
    return RESULT_OK;
}

int drv_if_t::set_sweep_trig_out(int ch, int on)
{
    op_scope_t op("set_sweep_trig_out", ch, [&] { return args_t()("on", on).str(); });
    if (refused_channel("drv_if_t::set_sweep_trig_out", ch)) {
        return RESULT_INVALID_PARAM;
    }
    if (on != 0 && on != 1) {
        return RESULT_OK;
    }
    const uint16_t routing = fpga()->reg_read(DRV_REG_ROUTING);
    const bool disabled = (routing & DRV_ROUTING_TRIG_OUT_OFF) != 0;
    if (on == 1 || disabled || holds_trig_out(ch)) {
        uint16_t v = static_cast<uint16_t>(ch == 1 ? (routing | DRV_ROUTING_TRIG_OUT_CH) : (routing & ~DRV_ROUTING_TRIG_OUT_CH));
        v = static_cast<uint16_t>(on == 1 ? (v & ~DRV_ROUTING_TRIG_OUT_OFF) : (v | DRV_ROUTING_TRIG_OUT_OFF));
        fpga()->reg_write(DRV_REG_ROUTING, v);
    }
    return RESULT_OK;
}

int drv_if_t::set_sweep_mode(int ch, int mode, int direction, double start_hz, double stop_hz)
{
    op_scope_t op("set_sweep_mode", ch, [&] {
        return args_t()("mode", mode)("direction", direction)("start", start_hz)("stop", stop_hz).str();
    });
    if (refused_channel("drv_if_t::set_sweep_mode", ch)) {
        return RESULT_INVALID_PARAM;
    }
    // The last profile of each channel, built again only for other values;
    // it is loaded every time.
    static struct {
        int mode = -1, direction = -1;
        double start = 0, stop = 0;
        std::vector<int16_t> points;
    } built[2];
    auto& last = built[ch];
    if (mode != MODE_LINE && mode != MODE_LOG) {
        return RESULT_OK;
    }
    if (last.points.empty() || last.mode != mode || last.direction != direction ||
        (mode == MODE_LOG && (last.start != start_hz || last.stop != stop_hz))) {
        std::vector<int16_t>& profile = last.points;
        if (mode == MODE_LINE) {
            profile.clear();
            drv_get_wave_data()->get_ramp_wave_data(0, DRV_SWEEP_PROFILE_POINTS, profile);
            if (direction == DIRECTION_UP) {
                for (int16_t& s : profile) {
                    s = static_cast<int16_t>(-s);
                }
            }
        } else {
            // Every point is written: the table keeps its size and place.
            profile.resize(DRV_SWEEP_PROFILE_POINTS);
            // Down: each point goes in front of the ones before it.
            log_profile(start_hz, stop_hz, direction != DIRECTION_UP, profile.data());
        }
        last.mode = mode;
        last.direction = direction;
        last.start = start_hz;
        last.stop = stop_hz;
    }
    // The table is loaded unless it holds this profile already.
    const uint64_t key = drv_content_key(kProfileKind, {static_cast<double>(mode), static_cast<double>(direction),
                                                        mode == MODE_LOG ? start_hz : 0.0,
                                                        mode == MODE_LOG ? stop_hz : 0.0});
    if (fpga()->holds(ch, drv_fpga_t::MEMORY_PROFILE, key)) {
        return RESULT_OK;
    }
    const std::vector<int16_t>& profile = last.points;
    const int ctrl = drv_ch_regs(ch).ctrl;
    fpga()->reg_set_bits(ctrl, DRV_CH_CTRL_SWEEP_PROFILE, true);
    fpga()->fpga_strobe_wave_load(ch, 0);
    int rc = reg_write_fpga_block_buff(&board_io(), reinterpret_cast<const uint8_t*>(profile.data()),
                                       profile.size() * 2);
    fpga()->reg_set_bits(ctrl, DRV_CH_CTRL_SWEEP_PROFILE, false);
    if (rc >= 0) {
        fpga()->set_held(ch, drv_fpga_t::MEMORY_PROFILE, key);
    }
    return rc;
}

int drv_if_t::sweep_manual_trigger(int ch)
{
    op_scope_t op("sweep_manual_trigger", ch);
    uint16_t code = 1;
    if (drv_get_series() == DRV_SERIES_TOVAN) {
        code = ch == 0 ? 1 : (ch == 1 ? 2 : 0);
    }
    fpga()->reg_write(DRV_REG_MANUAL_TRIGGER, 0);
    fpga()->reg_write(DRV_REG_MANUAL_TRIGGER, code);
    return RESULT_OK;
}

int drv_if_t::sweep_manual_trigger_both()
{
    op_scope_t op("sweep_manual_trigger_both", -1);
    fpga()->reg_write(DRV_REG_MANUAL_TRIGGER, 0);
    fpga()->reg_write(DRV_REG_MANUAL_TRIGGER, DRV_MANUAL_TRIGGER_BOTH);
    return RESULT_OK;
}
