// "VirtualKEY" (VKEY): presses a front-panel key from a remote controller.
// VirtualKEY VALUE,<key name or code>,STATE,<n>; STATE 1 presses the key.
#pragma once

#include <string>

struct scpi_context_t;

// The raw code of the key whose code equals value, failing that of the
// key whose name equals it; -1 (and "can't find the value!" on the
// console) for neither.
int scpi_vkey_find_key_code(const std::string& value);
int scpi_vkey_set(scpi_context_t* ctx);

void scpi_vkey_register();
