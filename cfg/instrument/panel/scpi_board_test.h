// "BOARD_TEST?": runs the board test and answers each item's name and
// result, in item order.
#pragma once

void scpi_board_test_register();
