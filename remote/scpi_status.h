// IEEE 488.2 status model: the ten status registers with their summary
// bits, the error and event queue, and the built-in common, SYSTem and
// STATus commands. Everything here runs in the SCPI task only.
#pragma once

#include <cstdint>
#include <string>

#include "remote/scpi_parser.h"

// Register indices (scpi_reg_name_t).
enum scpi_reg_name_t {
    SCPI_REG_STB = 0,    // status byte
    SCPI_REG_SRE = 1,    // service request enable
    SCPI_REG_ESR = 2,    // standard event status
    SCPI_REG_ESE = 3,    // standard event status enable
    SCPI_REG_OPER = 4,   // operation event
    SCPI_REG_OPERE = 5,  // operation enable
    SCPI_REG_OPERC = 6,  // operation condition
    SCPI_REG_QUES = 7,   // questionable event
    SCPI_REG_QUESE = 8,  // questionable enable
    SCPI_REG_QUESC = 9,  // questionable condition
    SCPI_REG_COUNT = 10,
};

// Status byte bits.
enum {
    SCPI_STB_QUES = 0x08,
    SCPI_STB_ESB = 0x20,
    SCPI_STB_RQS = 0x40,
    SCPI_STB_OPER = 0x80,
};

// Standard event status bits.
enum {
    SCPI_ESR_OPC = 0x01,
    SCPI_ESR_REQ = 0x02,
    SCPI_ESR_DDE = 0x08,
    SCPI_ESR_QYE = 0x04,
    SCPI_ESR_EXE = 0x10,
    SCPI_ESR_CME = 0x20,
    SCPI_ESR_URQ = 0x40,
    SCPI_ESR_PON = 0x80,
};

constexpr int SCPI_ERROR_QUEUE_SIZE = 20;

// Ring of error entries, oldest first out.
struct scpi_error_queue_t {
    std::string entries[SCPI_ERROR_QUEUE_SIZE];
    uint16_t wr;
    uint16_t rd;
    uint16_t count;
    uint16_t capacity;
};

// Ring operations: add returns 1, or 0 when full; remove returns 1 and moves
// the oldest entry to out, or 0 when empty.
int scpi_error_queue_add(scpi_error_queue_t* queue, const std::string& entry);
int scpi_error_queue_remove(scpi_error_queue_t* queue, std::string* out);
int scpi_error_queue_count(const scpi_error_queue_t* queue);

// Queues one error "code,text,command text" (see the overflow rule in the
// implementation), sets its ESR bit, calls the interface's error callback
// and marks the context's cmd_error.
void scpi_error_push(scpi_context_t* ctx, int code);
// The text of a code taken as a signed 16-bit value; "Unknown error" else.
const char* scpi_error_text(int code);
// Removes and returns the oldest entry, or "+0, No error" when empty.
std::string scpi_error_pop(scpi_context_t* ctx);
void scpi_error_clear(scpi_context_t* ctx);
int scpi_error_count(const scpi_context_t* ctx);
// The memory the engine keeps between messages of what it was sent: its
// error entries, the quoted command text and the context's message buffer
// (their capacities, in bytes).
size_t scpi_held_input_bytes(const scpi_context_t* ctx);

// Register access. get answers 0 for an index outside 0..9 or a context
// without registers; set ignores such an index.
uint16_t scpi_reg_get(const scpi_context_t* ctx, int index);
void scpi_reg_set(scpi_context_t* ctx, int index, uint16_t value, int propagate);
void scpi_reg_set_bits(scpi_context_t* ctx, int index, uint16_t bits);
void scpi_reg_clear_bits(scpi_context_t* ctx, int index, uint16_t bits);

// Called once when the SCPI task starts: resets the message-buffer position
// and empties the error queue (attaching the process's queue when the
// context has none).
void scpi_init(scpi_context_t* ctx);

// Storage that one context points at, and a helper that binds a context to
// it with the standard unit and special-number tables.
struct scpi_context_storage_t {
    std::string buffer;
    scpi_error_queue_t error_queue;
    uint16_t registers[SCPI_REG_COUNT];
};
void scpi_context_bind(scpi_context_t* ctx, scpi_context_storage_t* storage,
                       const scpi_command_t* cmdlist, const scpi_interface_t* iface);

// The built-in commands, registered first and in this order (flag 1).
constexpr int SCPI_BUILTIN_COMMAND_COUNT = 23;
extern const scpi_command_t scpi_builtin_commands[SCPI_BUILTIN_COMMAND_COUNT];

// Their handlers; each returns 1.
int scpi_common_cls(scpi_context_t* ctx);
int scpi_common_ese(scpi_context_t* ctx);
int scpi_common_ese_q(scpi_context_t* ctx);
int scpi_common_esr_q(scpi_context_t* ctx);
int scpi_common_idn_q(scpi_context_t* ctx);
int scpi_common_opc(scpi_context_t* ctx);
int scpi_common_opc_q(scpi_context_t* ctx);
// What "*OPC" and "*OPC?" wait for before they report completion, and
// "*WAI" before the next command runs (for instance wave files still being
// written); installed once at start.
void scpi_set_operation_wait(void (*wait)());
// An error found at start (-315 for a lost settings file, -313 for a lost
// or restored calibration record): the next "SYSTem:ERRor?" of any
// controller reports it, once; several are reported in the order found, a
// code already waiting only once.
void scpi_queue_startup_error(int code);
int scpi_common_rst(scpi_context_t* ctx);
int scpi_common_sre(scpi_context_t* ctx);
int scpi_common_sre_q(scpi_context_t* ctx);
int scpi_common_stb_q(scpi_context_t* ctx);
int scpi_common_tst_q(scpi_context_t* ctx);
int scpi_common_wai(scpi_context_t* ctx);
int scpi_system_error_q(scpi_context_t* ctx);
int scpi_system_version_q(scpi_context_t* ctx);
int scpi_system_count_q(scpi_context_t* ctx);
int scpi_status_oper_condition_q(scpi_context_t* ctx);
int scpi_status_oper_enable(scpi_context_t* ctx);
int scpi_status_oper_event_q(scpi_context_t* ctx);
int scpi_status_ques_condition_q(scpi_context_t* ctx);
int scpi_status_ques_enable(scpi_context_t* ctx);
int scpi_status_ques_event_q(scpi_context_t* ctx);
int scpi_status_preset(scpi_context_t* ctx);
