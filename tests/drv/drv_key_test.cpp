// The key scanner in process over the simulated panel: the knob decoder's
// patterns (in step and out of step by one or two states, a fresh start
// after each match), the scans that turn key word changes into short
// presses (a key, a second key ending the first, detents both ways, a key
// held while the knob turns), and a rebuild of the tables while another
// thread scans.
#include "drv/panel/drv_key.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/plat.h"
#include "platform/sim/sim_panel.h"
#include "tests/support/app_dir.h"

namespace {

// A word whose top nibble is the encoder state (keys 7 and 8 up).
uint64_t state(int nibble) { return (~0ULL >> 4) | static_cast<uint64_t>(nibble) << 60; }

TEST(DrvKey, TheKnobDecoderMatchesThreeStatesInEitherDirection)
{
    struct decode_case {
        const char* what;
        std::vector<int> states;  // reported in this order
        std::vector<int> codes;   // knob_decode's answer to each
    };
    const decode_case cases[] = {
        {"one detent towards 14", {0xB, 0x3, 0x7}, {0, 0, 14}},
        {"one detent towards 13", {0x7, 0x3, 0xB}, {0, 0, 13}},
        {"out of step by one", {0x3, 0x7, 0xB}, {0, 0, 14}},
        {"out of step by two", {0x7, 0xB, 0x3}, {0, 0, 14}},
        {"13, out of step by one", {0xB, 0x7, 0x3}, {0, 0, 13}},
        {"13, out of step by two", {0x3, 0xB, 0x7}, {0, 0, 13}},
        {"each detent needs three new states", {0xB, 0x3, 0x7, 0xB, 0x3, 0x7}, {0, 0, 14, 0, 0, 14}},
        {"a stray state first", {0xF, 0xB, 0x3, 0x7}, {0, 0, 0, 14}},
        {"no detent", {0xB, 0xB, 0x3, 0x3}, {0, 0, 0, 0}},
    };
    drv_key_t* key = drv_get_key();
    for (const decode_case& c : cases) {
        drv_key_reset_scan_state();
        std::vector<int> codes;
        for (int s : c.states) {
            codes.push_back(knob_decode(key, state(s)));
        }
        EXPECT_EQ(codes, c.codes) << c.what;
    }
}

// Scans until the panel has no change left, and two more; the events.
std::vector<std::string> scan_all(drv_key_t* key)
{
    std::vector<std::string> events;
    for (int extra = 0; extra < 3;) {
        int kind = 0;
        const int code = drv_key_scan(key, &kind);
        if (code != 0) {
            events.push_back(std::to_string(code) + (kind == DRV_KEY_SHORT ? "" : " long"));
        }
        extra += sim_panel().key_changes_pending() == 0 ? 1 : 0;
    }
    return events;
}

// The key driver over the panel of a fresh folder, scanned until the
// panel is at rest.
drv_key_t* key_at_rest(const vek_test::temp_app_dir& dir)
{
    plat_set_app_dir(dir.path());
    key_spi_open();
    drv_key_reset_scan_state();
    drv_key_t* key = drv_get_key();
    scan_all(key);
    return key;
}

TEST(DrvKey, ScansTurnChangesIntoShortPresses)
{
    vek_test::temp_app_dir dir(false);
    drv_key_t* key = key_at_rest(dir);

    struct scan_case {
        std::vector<std::string> inputs;
        std::vector<std::string> events;
    };
    const scan_case cases[] = {
        {{"down 5", "up 5"}, {"8"}},
        {{"down mod", "down sweep", "up mod", "up sweep"}, {"28", "29"}},  // the second key ends the first
        {{"down soft1", "down knob", "up soft1", "up knob"}, {"16", "15"}},
        {{"knob 2"}, {"13", "13"}},  // up
        {{"knob -1"}, {"14"}},       // down
        // The knob's lines do not hide a held key: each encoder state reads as it.
        {{"down soft6", "knob 1", "up soft6"}, {"21", "21", "21", "21", "21"}},
    };
    for (const scan_case& c : cases) {
        for (const std::string& in : c.inputs) {
            sim_panel().input(in);
        }
        EXPECT_EQ(scan_all(key), c.events) << c.inputs.front();
    }
    plat_set_app_dir("");
}

// The driver start-up rebuilds the tables while the key task may already
// scan: every scan's lookup sees a whole table.
TEST(DrvKey, ARebuildOfTheTablesDuringScansLosesNoKey)
{
    vek_test::temp_app_dir dir(false);
    drv_key_t* key = key_at_rest(dir);
    std::atomic<bool> done{false};
    std::thread rebuilds([key, &done] {
        while (!done.load()) {
            key->build_tables();
        }
    });
    const int presses = 200;
    std::vector<std::string> events;
    for (int i = 0; i < presses; ++i) {
        sim_panel().input("down 5");
        sim_panel().input("up 5");
        for (const std::string& e : scan_all(key)) {
            events.push_back(e);
        }
    }
    done.store(true);
    rebuilds.join();
    EXPECT_EQ(events, std::vector<std::string>(presses, "8"));
    plat_set_app_dir("");
}

}  // namespace
