// The driver objects of the two series and the choice between them. The
// series is chosen once at start-up from the unit's product id, before the
// hardware bring-up; every driver family then answers with that series'
// object. The series numbers and the choice are in drv_fpga_ops.h.
#pragma once

#include <atomic>
#include <string>

#include "drv/fpga/drv_fpga_ops.h"

class drv_fpga_t;
class drv_wave_data_t;
class drv_wave_manage_t;
class drv_version_t;

class drv_instance_manage_t {
public:
    static drv_instance_manage_t& get_instance();

    // Chooses the series from the product id: ids beginning with "MIREL" or
    // "TOVAN" (any case) name their series; any other id gives the default
    // series, with a warning. Answers the series chosen.
    int select_series(const std::string& product_id);
    int get_series() const { return series_.load(); }

    drv_fpga_t* get_fpga();
    drv_wave_data_t* get_wave_data();
    drv_wave_manage_t* get_wave_manage();
    drv_version_t* get_version();

private:
    drv_instance_manage_t() = default;
    std::atomic<int> series_{DRV_SERIES_DEFAULT};
};

drv_fpga_t* drv_get_fpga();
drv_wave_data_t* drv_get_wave_data();
drv_wave_manage_t* drv_get_wave_manage();
drv_version_t* drv_get_version();
