/*
 * Averages feedback-ADC readings into raw words or volts, and moves calibration records between
 * flash and memory. A load checks the record before it touches the payload; a save works on a full
 * copy of the image, keeps that copy aside and only then writes. The start-up path repairs damaged
 * records from the kept copy first and loads afterwards. One mutex guards the payload, and it is
 * held for the copying alone, not during flash or ADC work.
 */
#include "cali/data/cali_series.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <glog/logging.h>

#include "core/console_line.h"
#include "dev/dev_files.h"
#include "drv/drv_cali_ops.h"
#include "platform/board_io.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_status.h"

namespace {

// The calibration's operations on the hardware.
drv_cali_ops_t& hw() { return drv_cali_ops_t::get_instance(); }

void show_header(const char* who, int ret, const uint8_t* rec, uint32_t record_len)
{
    cali_record_header_t head;
    std::memcpy(&head, rec, sizeof(head));
    // The extra zero byte ends the string even when the stored name fills its field.
    char name[sizeof(head.name) + 1] = {};
    std::memcpy(name, head.name, sizeof(head.name));
    // CONSOLE_INFO's own conversions take who and __LINE__, so these two come before the values of
    // the text.
    console_line(CONSOLE_INFO "ret = %d; crc_num = 0x%x; data_len=%d;name=\"%s\";cali_data_length=%d\n", who, __LINE__,
                 ret, head.crc_num, static_cast<int>(head.data_len), name, static_cast<int>(record_len - sizeof(head)));
    console_line("cali_all_data.forever_data.name =%s\n", name);
}

}  // namespace

void cali_series_t::reset_common()
{
    // Returns to the constructor's values, which each series chooses for itself.
    average_count_ = default_average_count_;
    precision_ = default_precision_;
    cali_new_max_times_ = 1000;
    complete_.store(0);
    progress_.store(0.0f);
}

void cali_series_t::get_frq_point(const cali_frq_point_t& point, double* freq, double* compensate) const
{
    // One copy under one lock, so the frequency and the compensation belong to the same point.
    cali_frq_point_t p = get(point);
    if (freq) {
        *freq = p.freq;
    }
    if (compensate) {
        *compensate = p.compensate;
    }
}

double cali_series_t::fb_volts(int raw, double delta, double pos_slope, double neg_slope) const
{
    // The line has a kink at delta. With delta 2000 and pos_slope -100, raw 1900 gives -100 / -100
    // = 1 V; with neg_slope -200, raw 2100 gives 100 / -200 = -0.5 V.
    return (raw - delta) / (raw <= delta ? pos_slope : neg_slope);
}

template <class F>
double cali_series_t::average(const char* who, F&& sample)
{
    double sum = 0;
    // Read once, so the loop bound and the divisor agree.
    const int n = average_count_;
    for (int i = 0; i < n; ++i) {
        int raw = hw().read_fb_adc();
        // One failed reading voids the whole mean. Callers must test for NaN explicitly, as
        // ordinary comparisons with it are false.
        if (raw < 0) {
            LOG(WARNING) << who << ": feedback ADC not ready, reading " << i << " of " << n << " failed";
            return std::numeric_limits<double>::quiet_NaN();
        }
        sum += sample(raw);
        drv_delay_ms(1);
    }
    return n > 0 ? sum / n : std::numeric_limits<double>::quiet_NaN();
}

double cali_series_t::cali_get_fb_adc_average()
{
    return average("cali_get_fb_adc_average", [](int raw) { return static_cast<double>(raw); });
}

double cali_series_t::cali_get_fb_output()
{
    const double delta = cali_get_fb_delta();
    const double pos = cali_get_fb_pos_slope();
    const double neg = cali_get_fb_neg_slope();
    // Each word is converted before summing because of the two slopes. For the words 1900 and 2100
    // at 1 V and -0.5 V the mean is 0.25 V, whereas their mean word 2000 would convert to 0 V.
    return average("cali_get_fb_output", [&](int raw) { return fb_volts(raw, delta, pos, neg); });
}

bool cali_series_t::load_record(const char* who, uint32_t image_len, uint32_t offset, uint32_t record_len,
                                void* payload, const char* ok_text, bool with_header)
{
    std::vector<uint8_t> image;
    if (!cali_flash_read_image(who, image, image_len)) {
        return false;
    }
    // offset plus record_len must lie within image_len; the caller guarantees it.
    const uint8_t* rec = image.data() + offset;
    if (with_header) {
        show_header(who, 1, rec, record_len);
    }
    cali_record_flags_t f = cali_record_check(rec, record_len);
    if (!f.intact()) {
        console_line(CONSOLE_WARN ":return FALSE!!{flag1=%d != TRUE; flag2=%d; flag3=%d}\n", who, __LINE__, f.flag1,
                     f.flag2, f.flag3);
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::memcpy(payload, rec + sizeof(cali_record_header_t), record_len - sizeof(cali_record_header_t));
    }
    console_line(CONSOLE_INFO "%s", who, __LINE__, ok_text);
    return true;
}

bool cali_series_t::save_record(const char* who, uint32_t image_len, uint32_t offset, uint32_t record_len,
                                const void* payload, bool with_header)
{
    std::vector<uint8_t> image;
    if (!cali_flash_read_image(who, image, image_len)) {
        // Without what the flash holds, a write would put garbage over the
        // other record of the image.
        return false;
    }
    // A record that an earlier cut save left damaged comes from the kept
    // copy, so the copy kept now is never worse than the one it replaces.
    std::vector<uint8_t> kept;
    if (cali_kept_image(kept, image_len)) {
        cali_repair_image(image, kept, places_);
    }
    // Kept before the erase: a save cut short is put back from it at the
    // next start.
    if (!cali_keep_image(who, image)) {
        return false;
    }
    // Taken after the repair and before the seal, so the fallback holds the old records in their
    // repaired state.
    const std::vector<uint8_t> before = image;
    uint8_t* rec = image.data() + offset;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The payload is read inside this call, so the lock keeps a setter from changing a field
        // midway.
        cali_record_seal(rec, record_len, payload);
    }
    if (with_header) {
        show_header(who, 1, rec, record_len);
    }
    if (cali_flash_write_image(who, image)) {
        return true;
    }
    // The failed write may have left the records erased or half-written.
    if (cali_flash_write_image(who, before)) {
        LOG(ERROR) << who << ": the save failed; the calibration records are back as they were";
    } else {
        LOG(ERROR) << who << ": the save failed and the records could not be put back; the next start restores "
                   << "them from " << VEK_FILE_CALI_BACKUP;
    }
    // False even when the flash was put back: it then holds the old record, while memory keeps the
    // unsaved values.
    return false;
}

void cali_series_t::load_at_start(uint32_t image_len)
{
    static const char* const kWho = "cali_init";
    std::vector<uint8_t> image;
    bool blank = false;
    int repaired = 0;
    bool restored = false;
    if (cali_flash_read_image(kWho, image, image_len)) {
        const uint32_t main_len = places_.front().length;
        // Erased flash reads 0xFF. This is judged before the repair can alter the image, and on
        // the main record alone.
        blank = std::all_of(image.begin(), image.begin() + main_len, [](uint8_t b) { return b == 0xFF; });
        std::vector<uint8_t> kept;
        if (cali_kept_image(kept, image_len)) {
            repaired = cali_repair_image(image, kept, places_);
            // Flash is written only when a record was actually replaced.
            restored = repaired > 0 && cali_flash_write_image(kWho, image);
        }
    }
    // Reads the flash again, so a repair that could not be written back has no effect on what is
    // loaded.
    const bool loaded = load_cali_data();
    if (!loaded) {
        LOG(ERROR) << "load_cali_data failed !!!!";
    }
    if (restored) {
        LOG(ERROR) << "calibration records damaged (a save was cut short): restored from " << VEK_FILE_CALI_BACKUP
                   << " as they were before that save";
    } else if (repaired > 0) {
        LOG(ERROR) << "calibration records damaged; the intact copy kept in " << VEK_FILE_CALI_BACKUP
                   << " could not be written back";
    } else if (!loaded && !blank) {
        LOG(ERROR) << "calibration record damaged and no intact copy kept: the calibration runs on the defaults";
    } else {
        // Silent for a record that loaded without repair and for a blank one; the three branches
        // above share the single queued error.
        return;
    }
    scpi_queue_startup_error(SCPI_ERR_CALIBRATION_MEMORY_LOST);
}
