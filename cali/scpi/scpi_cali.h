// The calibration commands: output for external meters, response points,
// the feedback and self calibration, the counter and duty lines, print,
// save and clear, and the raw flash service commands, registered together
// in one group. The handlers run in the SCPI task; everything that changes
// hardware or saves goes to the Config task as a calibration message.
#pragma once

// Registers the whole group with the SCPI task, in its fixed order.
void scpi_cali_register();
