// The driver self-tests: the hardware bring-up, the DDS frequency, the key
// click, the backlight line and a wave download.
#include <cstdio>
#include <vector>

#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/panel/drv_panel.h"
#include "drv/wave/drv_wave_data.h"
#include "tools/dev_tests/dev_tests.h"

namespace {

int drv_test_init_hardware() { return drv_if_t::get_instance().init_hardware(); }

}  // namespace

int drv_test_run() { return drv_test_main(); }

int drv_test_main()
{
    std::printf("drv_test_main++\n");
    const int result = drv_test_init_hardware();
    std::printf("drv_test_main--\n");
    // Only a driver result of exactly 1 counts as a pass, so any other code, negative ones
    // included, comes back as 0.
    return result == 1 ? 1 : 0;
}

int drv_test_ramp(int iterations)
{
    std::printf("drv_test_ramp++\n");
    drv_if_t& drv = drv_if_t::get_instance();
    int ok = 1;
    for (double hz : {1e6, 1e3}) {
        for (int ch : {0, 1}) {
            // Since &= does not short-circuit, a failed call clears ok for good but the remaining
            // settings are still made; 1 kHz comes last on both channels.
            ok &= drv.set_frequency(ch, hz, 0.0) == 1 ? 1 : 0;
        }
    }
    // The waits don't affect the result; with iterations at 0 the function returns right after the
    // four settings.
    for (int i = 0; i < iterations; ++i) {
        dev_test_sleep(10);
        std::printf("drv_test_ramp--\n");
    }
    return ok;
}

int drv_test_dc()
{
    std::printf("drv_test_dc++\n");
    return 1;
}

int drv_test_beeper(int iterations)
{
    std::printf("drv_test_beeper++\n");
    drv_beeper_t* beeper = drv_beeper_get_instance();
    if (!beeper) {
        return 0;
    }
    for (int i = 0; i < iterations; ++i) {
        beeper->beep();
        std::printf("1\n");
        dev_test_sleep(3);
    }
    return 1;
}

int drv_test_gpio115_toggle(int iterations)
{
    for (int i = 0; i < iterations; ++i) {
        // Off comes before on, so every pass ends with the backlight lit.
        drv_backlight_set(0);
        dev_test_sleep(1);
        drv_backlight_set(1);
        dev_test_sleep(1);
    }
    return 1;
}

int _drv_test_fpga_wave_data_load()
{
    std::printf("_drv_test_fpga_wave_data_load++\n");
    drv_wave_data_t* wave = drv_get_wave_data();
    if (!wave) {
        return 0;
    }
    std::vector<int16_t> ramp;
    wave->get_ramp_wave_data(100.0, wave->get_standard_length(), ramp);
    // The samples are moved out of ramp, so it must not be read after this call.
    return wave->download_to_channel(0, drv_samples_t::of(std::move(ramp))) == 1 ? 1 : 0;
}

int drv_test_fpga_wave_data_load_loop(int iterations)
{
    int ok = 1;
    for (int i = 0; i < iterations; ++i) {
        // Each pass builds and downloads the ramp afresh, even after a failure; one failed pass
        // makes the result 0, and no passes at all give 1.
        ok &= _drv_test_fpga_wave_data_load();
    }
    return ok;
}
