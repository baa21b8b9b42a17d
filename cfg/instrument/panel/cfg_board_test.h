// The board test: the self check of every registered chip with each chip's
// result, also the instrument's self-test for "*TST?". The stored object
// stays empty; every run works on a copy of it.
#pragma once

#include <map>
#include <string>

#include "core/message.h"

using cfg_board_test_map_t = std::map<std::string, std::string>;

class cfg_board_test_t {
public:
    // On a copy of this object: the chips' self checks. 1 when all passed,
    // -12 when one failed; -12 with out untouched when no chip answered.
    int run(cfg_board_test_map_t* out) const;

private:
    cfg_board_test_map_t results;
    int result = 0;
};

// At the root's initialisation: hands the self-test to the device layer.
void cfg_board_test_init();
// The self-test "*TST?" runs in the calling task: the chip checks go
// through the Config task (cfg_if_board_test). 1 when they failed, else 0.
int cfg_board_test_selftest_cb();

void cfg_board_test_register_messages(message_receive_t& receiver);
