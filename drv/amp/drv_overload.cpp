// The facade's overload input, detection windows and chip self test.
#include <atomic>
#include <cmath>

#include <glog/logging.h>

#include "core/err_lib_error.h"
#include "core/result.h"
#include "drv/amp/drv_amp_bands.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/amp/drv_overload.h"
#include "platform/fpga_regs.h"
#include "platform/board_lines.h"

namespace {

// Set when the input is (re)opened: its next event is the one the value
// file reports at once after opening.
std::atomic<bool> g_first_event{true};
std::atomic<int> g_range_code[2] = {{0}, {0}};

struct chip_t {
    const char* name;
    bool larger_only;
};

// The chips of the signal board whose self check the board test runs: the
// wave DAC, the PLL, the FPGA, the relay chain of the amplitude path and,
// on the larger series, the multiplexer in front of the feedback ADC.
const chip_t kChips[] = {{"AD9122", false}, {"ADF4360", false}, {"FPGA", false}, {"74HC595", false},
                         {"74HC4051", true}};

}  // namespace

int drv_overload_open_input()
{
    g_first_event.store(true);
    int r = plat_edge_input_open(DRV_OVERLOAD_GPIO);
    if (r != 1) {
        LOG(ERROR) << "overload input (GPIO " << DRV_OVERLOAD_GPIO << ") not opened";
    }
    return r == 1 ? RESULT_OK : RESULT_FAIL;
}

int drv_if_t::wait_overload_event()
{
    uint32_t value = 0;
    if (!plat_edge_input_is_open(DRV_OVERLOAD_GPIO) || plat_edge_input_wait(DRV_OVERLOAD_GPIO, &value) != 1) {
        return 0;
    }
    if (g_first_event.exchange(false)) {
        return 0;  // the event of the opening itself
    }
    return 1;
}

int drv_if_t::get_overload_channel(int& ch)
{
    uint16_t status = drv_get_fpga()->reg_read(DRV_REG_OVERLOAD_STATUS);
    if ((status & (DRV_OVERLOAD_STATUS_CH1 | DRV_OVERLOAD_STATUS_CH2)) == 0) {
        return 0;
    }
    ch = (status & DRV_OVERLOAD_STATUS_CH1) ? 0 : 1;
    return 1;
}

int drv_if_t::get_amp_range_code(double amplitude, double offset, double& extra_atten_db)
{
    bool beyond = false;
    const drv_amp_band_t& band = drv_amp_band(drv_get_series(), amplitude, offset, &beyond);
    if (beyond) {
        LOG(WARNING) << "amplitude " << amplitude << " above the last band, taken as " << band.max_amplitude;
    }
    extra_atten_db = band.extra_atten_db;
    return band.code;
}

int drv_if_t::get_dc_range_code(int, double level)
{
    if (drv_get_series() == 1) {
        return std::fabs(level) > 3.0 ? 28 : 12;
    }
    return std::fabs(level) > 2.0 ? 60 : 28;
}

int drv_if_t::set_amp_range_code(int ch, int code)
{
    if (ch != 0 && ch != 1) {
        std::string name = "drv_if_t::set_amp_range_code";
        err_lib_invalid_parameter_int(name, ch);
        return RESULT_INVALID_PARAM;
    }
    bool wide = (code & drv_amp_bands(drv_get_series()).range_mask) != 0;
    const uint16_t* limits = wide ? DRV_OVERLOAD_WINDOW_WIDE : DRV_OVERLOAD_WINDOW_NARROW;
    drv_fpga_t* fpga = drv_get_fpga();
    fpga->reg_write(DRV_REG_OVERLOAD_WINDOW[ch][0], limits[0]);
    fpga->reg_write(DRV_REG_OVERLOAD_WINDOW[ch][1], limits[1]);
    g_range_code[ch].store(code);
    return RESULT_OK;
}

int drv_if_t::get_amp_range_code_of(int ch)
{
    return (ch == 0 || ch == 1) ? g_range_code[ch].load() : 0;
}

int drv_if_t::self_test_chips(std::map<std::string, std::string>& result)
{
    int answer = RESULT_OK;
    for (const chip_t& chip : kChips) {
        if (chip.larger_only && drv_get_series() != DRV_SERIES_TOVAN) {
            continue;
        }
        std::string info;
        if (plat_chip_self_check(chip.name, &info) == 1) {
            result[chip.name] = "pass";
        } else {
            result[chip.name] = "failed(" + info + ")";
            answer = RESULT_REFUSED;
        }
    }
    return answer;
}
