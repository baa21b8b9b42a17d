// What both series' calibration objects share: the three leading fields
// (average count, precision and iteration limit of the self calibration),
// the feedback readings, the complete flag and the progress percent, and
// the lock that keeps the data consistent for readers in other tasks.
#pragma once

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "cali/cali.h"
#include "cali/data/cali_lookup.h"
#include "cali/record/cali_record.h"

class cali_series_t : public cali_t {
public:
    // Slot 8: the mean of (average count) raw feedback-ADC words, 1 ms
    // apart; NaN when a reading timed out.
    double cali_get_fb_adc_average() override;
    // Slot 91: the mean of (average count) feedback voltages, 1 ms apart;
    // NaN when a reading timed out.
    double cali_get_fb_output() override;
    bool cali_is_self_cali_complete() override { return complete_.load() == 1; }
    void cali_set_self_cali_complete(uint8_t flag) override { complete_.store(flag); }
    uint8_t cali_get_self_cali_complete() override { return complete_.load(); }
    void cali_set_progress_percent(double percent) override { progress_.store(static_cast<float>(percent)); }
    double cali_get_progress_percent() override { return progress_.load(); }

    int average_count() const { return average_count_; }
    double precision() const { return precision_; }
    int cali_new_max_times() const { return cali_new_max_times_; }

protected:
    // The series' flash image holds the records at places, the main
    // record first.
    cali_series_t(int average_count, double precision, std::vector<cali_record_place_t> places)
        : average_count_(average_count), precision_(precision), default_average_count_(average_count),
          default_precision_(precision), places_(std::move(places))
    {
    }
    ~cali_series_t() = default;

    // The leading fields and the shared working fields to their defaults.
    void reset_common();
    // One raw reading converted with the feedback line.
    double fb_volts(int raw, double delta, double pos_slope, double neg_slope) const;

    // Load: reads the image of image_len bytes and tests the record of
    // record_len bytes at offset; on success copies its payload out under
    // the lock. The log lines are who's; ok_text is the success line;
    // with show_header the header read is logged as well.
    bool load_record(const char* who, uint32_t image_len, uint32_t offset, uint32_t record_len, void* payload,
                     const char* ok_text, bool show_header);
    // Save: reads the image (nothing is written when that fails), takes a
    // damaged record of it from the kept copy when that one is intact,
    // keeps the image so (nothing is written when that fails), seals the
    // record at offset with the payload copied under the lock, and writes
    // the whole image back, so the other record of the image stays as read.
    // A failed write puts the image as it was back.
    bool save_record(const char* who, uint32_t image_len, uint32_t offset, uint32_t record_len,
                     const void* payload, bool show_header);
    // Start-up load (slot 0 after the defaults): the records of the flash
    // image of image_len bytes that are damaged are put back from the kept
    // copy, then slot 4 loads the main record. A restore, or a main record
    // that is damaged and stays on the defaults, is logged and queued once
    // as "Calibration memory lost" for the controllers; a blank main record
    // (a unit never saved) is not.
    void load_at_start(uint32_t image_len);

    // One frequency-response point read whole under the lock; either out
    // pointer may be null.
    void get_frq_point(const cali_frq_point_t& point, double* freq, double* compensate) const;
    // One field read or written under the lock.
    template <class T>
    T get(const T& field) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return field;
    }
    template <class T, class V>
    void set(T& field, const V& value)
    {
        std::lock_guard<std::mutex> guard(lock_);
        field = value;
    }

    mutable std::mutex lock_;

private:
    template <class F>
    double average(const char* who, F&& sample);

    int average_count_;
    double precision_;
    int cali_new_max_times_ = 1000;
    const int default_average_count_;
    const double default_precision_;
    const std::vector<cali_record_place_t> places_;
    std::atomic<uint8_t> complete_{0};
    std::atomic<float> progress_{0.0f};
};
