// The owner of both series' calibration objects: one instance, a
// function-local static made on first use. Both objects always exist with
// their defaults; only the one of the unit's series is used.
#pragma once

#include "cali/data/cali_mirel.h"
#include "cali/data/cali_tovan.h"

class calibrate_t {
public:
    static calibrate_t* get_instance();

    calibrate_t();
    // A copy builds fresh objects and an assignment copies nothing: the
    // calibration data are never copied.
    calibrate_t(const calibrate_t&);
    calibrate_t& operator=(const calibrate_t&);

    cali_data_tovan_t* tovan() { return &tovan_; }
    cali_data_mirel_t* mirel() { return &mirel_; }

private:
    cali_data_tovan_t tovan_;
    cali_data_mirel_t mirel_;
};
