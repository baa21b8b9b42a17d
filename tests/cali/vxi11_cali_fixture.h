// Shared set-up of the calibration tests of the built instrument over
// VXI-11: a unit of the series of the test's parameter (its product id),
// a calibration record put in the simulated flash before it starts, and
// the registers read back from "sim/fpga/registers.txt".
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drv/fpga/drv_instance_manage.h"
#include "tests/cali/cali_fixture.h"
#include "tests/support/vxi11_instrument.h"

namespace cali_test {

// A sealed record of the payload: header, "new forever", checksum.
inline std::vector<uint8_t> sealed(const void* payload, size_t payload_len)
{
    std::vector<uint8_t> rec(24 + payload_len, 0);
    put_u32(rec, 4, static_cast<uint32_t>(rec.size()));
    std::memcpy(&rec[8], "new forever", 12);
    std::memcpy(&rec[24], payload, payload_len);
    reseal(rec);
    return rec;
}

// The sealed record of a series' default data after edit (a callable
// taking cali_t&).
template <class edit_t>
std::vector<uint8_t> record_of(int series, const edit_t& edit)
{
    if (series == DRV_SERIES_TOVAN) {
        std::unique_ptr<cali_data_tovan_t> data(new cali_data_tovan_t());
        edit(static_cast<cali_t&>(*data));
        std::unique_ptr<cali_tovan_payload_t> p(new cali_tovan_payload_t(data->payload()));
        return sealed(p.get(), sizeof(*p));
    }
    cali_data_mirel_t data;
    edit(static_cast<cali_t&>(data));
    const cali_mirel_payload_t p = data.payload();
    return sealed(&p, sizeof(p));
}

class vxi11_cali_unit : public vek_test::vxi11_instrument_test<::testing::TestWithParam<int>> {
protected:
    void SetUp() override
    {
        dir = std::make_unique<vek_test::temp_app_dir>(true);
        const std::string info = dir->file("firmdata0/VEK_system_info.xml");
        std::string text = vek_test::read_file(info);
        ASSERT_TRUE(vek_test::replace_after(text, {}, "Product_Id", drv_test::product_id(GetParam())));
        vek_test::write_file(info, text);
    }
    void TearDown() override { stop(); }
    bool tovan() const { return GetParam() == DRV_SERIES_TOVAN; }

    // The flash image with a record at address 0 (the rest erased).
    void put_record(const std::vector<uint8_t>& rec)
    {
        std::string image(512 * 1024, '\xFF');
        std::memcpy(&image[0], rec.data(), rec.size());
        ::mkdir(dir->file("sim").c_str(), 0755);
        ::mkdir(dir->file("sim/flash").c_str(), 0755);
        vek_test::write_file(dir->file("sim/flash/fpga_flash.bin"), image);
    }
    std::string flash_head(size_t n) { return vek_test::read_file(dir->file("sim/flash/fpga_flash.bin")).substr(0, n); }

    // A register as "sim/fpga/registers.txt" shows it once it holds want
    // (or after the wait); with any, as it shows it now.
    unsigned reg_when(int reg, unsigned want, bool any = false)
    {
        unsigned value = ~0u;
        vek_test::read_file_when(dir->file("sim/fpga/registers.txt"), [&](const std::string& text) {
            for (const std::string& line : vek_test::split_lines(text)) {
                if (line.compare(0, std::to_string(reg).size() + 1, std::to_string(reg) + " ") == 0) {
                    value = static_cast<unsigned>(std::stoul(line.substr(line.find(' ') + 1), nullptr, 16));
                }
            }
            return any || value == want;
        });
        return value;
    }
};

}  // namespace cali_test
