// The key vocabulary of the UI: the map from the scanner's raw key codes to
// UI key ids, and the senders that map a raw code and hand the key to the
// UI task. The map is filled once, by the key task's start before its first
// scan (through the hook table, platform/ui_hooks.h), and only read after.
#pragma once

// One entry: a raw key code and its UI key id; empty entries hold {0, 0}.
struct key_mapping_entry_t {
    int raw_code;
    int ui_key_id;
};

constexpr int KEY_MAPPING_SIZE = 65;

// Adds {raw, id} as the next entry: 1, or 0 ("register_key_mapping fail!")
// once the count is above 64.
int register_key_mapping(int ui_key_id, int raw_code);
// Empties the table.
void key_mapping_clear();
// Clears the table, then enters the 42 default entries.
void key_mapping_register_defaults();
// The UI key id of the first entry holding raw: 1; 0 for a null out
// pointer, and 0 with "[Warnning] NO matching KEY!" when no entry does.
int key_mapping_find(int raw_code, int* ui_key_id);

// Maps the code; for a mapped code asks the configuration for the key click
// and sends the key (or long-key) message to the UI task, answering the
// send's result. An unmapped code sends nothing and answers 0.
int ui_send_key_msg_by_raw_code(int raw_code);
int ui_send_long_key_msg_by_raw_code(int raw_code);

struct scpi_context_t;
// The hook of the remote front-panel key "$$SY_FP": a plain decimal UI key
// id from 0 to 45 (blanks around it aside) goes to the UI as that key,
// without the key map and without a click, through the key message; any
// other parameter (a sign, other characters, none, a larger number) queues
// -224 and sends nothing. Returns 1.
int ui_scpi_fp_key_handler(scpi_context_t* ctx);
