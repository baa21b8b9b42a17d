// The key and knob scanner: the "key" task reads the panel's 64-bit key
// word over the key/LED port about once a millisecond, turns its changes
// into short presses (at the release or the next change) and long presses
// (a word held for 1000 ms), maps each to its raw key code or decodes the
// knob from it, and hands the code to the key senders of the hook table
// (platform/ui_hooks.h).
#pragma once

#include <stdint.h>

#include <map>
#include <mutex>

// The word with no key held; a held key's bit reads 0.
constexpr uint64_t DRV_KEY_NONE = ~0ULL;
// Soft key 1 held alone at power-up: the recovery key.
constexpr uint64_t DRV_KEY_RECOVERY = 0xFFFFFBFFFFFFFFFFULL;

// Event kinds of the classifier.
enum {
    DRV_KEY_SHORT = 1,
    DRV_KEY_LONG = 2,
};

class drv_key_t {
public:
    drv_key_t() = default;
    virtual ~drv_key_t() = default;
    // Slot 0: the word table, the knob history and patterns, built under
    // tables_lock.
    virtual void build_tables() = 0;

    // Taken by the table build and around each scan's lookup and knob
    // decode: the driver start-up rebuilds the tables while the key task
    // may already scan.
    std::mutex tables_lock;
    std::map<uint64_t, int> word_table;  // word with one key's bit at 0 -> raw code
    int knob_history = 0;                // the last three top nibbles, newest lowest
    int knob_patterns[6] = {};           // the first three give raw code 14, the others 13
};

// The one key driver of both series.
class drv_key_zev_t final : public drv_key_t {
public:
    drv_key_zev_t();
    void build_tables() override;
};

// The key driver, its tables built on first use.
drv_key_t* drv_get_key();

// Opens the key/LED port for the scans (32 bits per word, mode 2, 300 kHz)
// and keeps its descriptor.
int key_spi_open();
// One 8-byte read of the key word under the front-panel bus lock (the
// first byte received holds bits 0 to 7); 0 when nothing came.
uint64_t read_raw_key_value(drv_key_t* driver);
// The event of this scan: its word and kind (DRV_KEY_SHORT, DRV_KEY_LONG),
// or 0 with kind 0.
uint64_t key_debounce_classify(drv_key_t* driver, int* kind);
// The raw code of this scan's event (a key of the table or a knob step),
// or 0.
int drv_key_scan(drv_key_t* driver, int* kind);
// Raw code 13 or 14 when the word completes a knob detent, else 0.
int knob_decode(drv_key_t* driver, uint64_t word);

// The key task's init and run functions (module 11).
int key_task_init(int module_id);
void* key_task(void*);

// For tests: the scan state and the knob history as at start.
void drv_key_reset_scan_state();
