// Shared set-up of the calibration tests: the hardware of a series brought
// up on the simulated FPGA, fresh calibration objects of that series, and
// hand-built flash records.
#pragma once

#include <stdint.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cali/cali.h"
#include "cali/cali_if.h"
#include "cali/data/cali_mirel.h"
#include "cali/data/cali_tovan.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/cfg_task_env.h"

namespace cali_test {

// A record of len bytes with a random payload and an intact header: the
// checksum computed here, as the byte sum of bytes 4 to the end, negated.
inline void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
inline uint32_t get_u32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
inline void reseal(std::vector<uint8_t>& rec)
{
    uint32_t sum = 0;
    for (size_t i = 4; i < rec.size(); ++i) {
        sum += rec[i];
    }
    put_u32(rec, 0, 0u - sum);
}
inline std::vector<uint8_t> hand_record(uint32_t len, unsigned seed)
{
    std::vector<uint8_t> rec(len);
    std::mt19937 gen(seed);
    for (uint8_t& b : rec) {
        b = static_cast<uint8_t>(gen());
    }
    put_u32(rec, 4, len);
    std::memcpy(&rec[8], "new forever", 12);  // bytes 20 to 23 stay random
    reseal(rec);
    return rec;
}

// One series' object, built fresh with its defaults, and what the tests
// read of it.
class cali_object_t {
public:
    explicit cali_object_t(int series)
    {
        if (series == DRV_SERIES_TOVAN) {
            tovan_ = std::make_unique<cali_data_tovan_t>();
        } else {
            mirel_ = std::make_unique<cali_data_mirel_t>();
        }
    }
    cali_t* operator->() { return tovan_ ? static_cast<cali_t*>(tovan_.get()) : mirel_.get(); }
    cali_data_tovan_t* tovan() { return tovan_.get(); }
    cali_data_mirel_t* mirel() { return mirel_.get(); }
    uint32_t record_bytes() const
    {
        return tovan_ ? cali_data_tovan_t::RECORD_BYTES : cali_data_mirel_t::RECORD_BYTES;
    }
    uint32_t image_bytes() const { return tovan_ ? cali_data_tovan_t::IMAGE_BYTES : cali_data_mirel_t::IMAGE_BYTES; }
    // The main payload's bytes as held now.
    std::vector<uint8_t> payload()
    {
        std::vector<uint8_t> out(record_bytes() - 24);
        if (tovan_) {
            std::unique_ptr<cali_tovan_payload_t> p(new cali_tovan_payload_t(tovan_->payload()));
            std::memcpy(out.data(), p.get(), out.size());
        } else {
            cali_mirel_payload_t p = mirel_->payload();
            std::memcpy(out.data(), &p, out.size());
        }
        return out;
    }

private:
    std::unique_ptr<cali_data_tovan_t> tovan_;
    std::unique_ptr<cali_data_mirel_t> mirel_;
};

// The driver fixture of drv_test with the series as the parameter.
class cali_series_fixture : public drv_test::drv_fixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { bring_up(GetParam()); }
    bool tovan() const { return GetParam() == DRV_SERIES_TOVAN; }
};

// The Config task in this process with the calibration messages and the
// drivers' calibration hooks, started once per test program for the unit
// of product_id (null: the shipped one); its application directory.
inline const std::string& cali_config_task(const char* product_id = nullptr)
{
    static const std::string dir = [product_id] {
        cali_install_driver_hooks();
        vek_test::cfg_env_options options;
        options.registrar = cali_if_register_all;
        options.product_id = product_id;
        return vek_test::start_config_task(options);
    }();
    return dir;
}

}  // namespace cali_test
