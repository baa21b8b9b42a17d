#include "cfg/mode/sweep/cfg_sweep_xml.h"

#include "cfg/types/cfg_mode_types.h"

namespace {

const cfg_key_row_t kRows[] = {
    cfg_key_fixed("sweep_time:", 1),
    cfg_key_fixed("start_frq:", 500),
    cfg_key_fixed("stop_frq:", 1500),
    cfg_key_fixed("span_frq:", 1000),
    cfg_key_int("source:", 0, CFG_SWEEP_SOURCE_MAN, CFG_SWEEP_SOURCE_INT),
    cfg_key_int("extern_trig_edge:", 0, 1, 0),
    cfg_key_int("trig_out:", 0, 1, 0),
    cfg_key_int("sweep_mode:", 0, CFG_SWEEP_MODE_LOG, CFG_SWEEP_MODE_LINE),
    cfg_key_int("direction:", 0, CFG_SWEEP_DIRECTION_DOWN, CFG_SWEEP_DIRECTION_UP),
};
static_assert(sizeof kRows / sizeof kRows[0] == cfg_sweep_xml_t::KEY_COUNT, "one row per key");

}  // namespace

cfg_sweep_xml_t::cfg_sweep_xml_t() : table(kRows) {}

void cfg_sweep_xml_t::init(int ch)
{
    channel = ch;
    table.set_prefix("ch_" + std::to_string(ch) + ":sweep:");
}
