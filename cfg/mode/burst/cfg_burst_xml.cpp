/*
 * Lays out the burst's settings keys, one row per key, and hands them to the key table; init then
 * sets the channel's prefix, such as ch_2:burst: for channel 2.
 */
#include "cfg/mode/burst/cfg_burst_xml.h"

#include "cfg/types/cfg_mode_types.h"

namespace {

// Rows must stand in the order of key_t: the assertion below checks their count, not their order.
const cfg_key_row_t kRows[] = {
    cfg_key_fixed("period:", 0.01),
    cfg_key_flagged(cfg_key_fixed("start_phase:", 0), CFG_KEY_NOT_READ),
    cfg_key_int("ncycles_gated:", 0, 1, 0),
    cfg_key_int("source:", 0, CFG_BURST_SOURCE_MAN, CFG_BURST_SOURCE_INT),
    cfg_key_int("trig_out:", 0, CFG_BURST_TRIG_OUT_OFF, CFG_BURST_TRIG_OUT_OFF),
    cfg_key_digits("delay:", 10, 5.2103515625e-07),
    cfg_key_flagged(cfg_key_int("cycles_mode:", 0, 1, 0), CFG_KEY_NO_DEFAULT),
    cfg_key_int("cycles:", 1, 1000000, 1),
    cfg_key_int("polarity:", 0, 1, 0),
    cfg_key_int("edge:", 0, 2, 2),
};
static_assert(sizeof kRows / sizeof kRows[0] == cfg_burst_xml_t::KEY_COUNT, "one row per key");

}  // namespace

cfg_burst_xml_t::cfg_burst_xml_t() : table(kRows) {}

void cfg_burst_xml_t::init(int ch)
{
    channel = ch;
    table.set_prefix("ch_" + std::to_string(ch) + ":burst:");
}
