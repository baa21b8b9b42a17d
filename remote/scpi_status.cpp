/*
 * Keeps the error queue and status registers of a parser context, and answers the common, SYSTem
 * and STATus commands from them. An error goes through scpi_error_push, which queues its text,
 * sets its ESR bit and then tells the transport. Register writes by commands go through
 * scpi_reg_set, which carries a change from condition or enable register to event register, on to
 * STB, and from there to a service request. scpi_context_bind or scpi_init has to run before the
 * first error, because clearing the queue is what gives it its capacity. The start-up codes, the
 * wait function and the quoted command text are shared by the whole process.
 */
#include "remote/scpi_status.h"

#include <atomic>
#include <cstring>

#include "core/err_lib_error.h"
#include "remote/scpi_device_hooks.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_units.h"

namespace {

// Installed at start: what "*OPC", "*OPC?" and "*WAI" wait for, and the
// errors found at start (one each for the settings and the calibration, and
// spares), in the order they were found.
std::atomic<void (*)()> g_operation_wait{nullptr};
// A slot holding 0 is free. Codes wait here, outside any context, until scpi_error_pop moves them
// into the queue of the context being read.
std::atomic<int> g_startup_errors[4] = {};

// Blocks the calling command until the installed function returns; with none installed it returns
// at once.
void wait_for_operations()
{
    // The pointer is loaded once, so the function tested is the one called even if another thread
    // replaces it in between.
    if (void (*wait)() = g_operation_wait.load()) {
        wait();
    }
}

// The queue of a context that was initialised without one of its own.
scpi_error_queue_t g_default_queue = {{}, 0, 0, 0, SCPI_ERROR_QUEUE_SIZE};

// Ready-made entry without a command text, unlike the entries composed in scpi_error_push.
const char kOverflowEntry[] = "-350, Queue overflow";
// Answer for an empty queue; it is returned, never queued.
const char kEmptyEntry[] = "+0, No error";

// The ESR bit of each error-code range.
struct esr_range_t {
    // Both ends are inclusive and low is the more negative one: -113 lies in -199 to -100 and
    // gives SCPI_ESR_CME. The ranges do not overlap, so a code sets at most one bit, and a code
    // outside all of them sets none.
    int16_t low;
    int16_t high;
    uint16_t bit;
};
const esr_range_t kEsrRanges[] = {
    {-199, -100, SCPI_ESR_CME}, {-299, -200, SCPI_ESR_EXE}, {-399, -300, SCPI_ESR_DDE},
    {-499, -400, SCPI_ESR_QYE}, {-599, -500, SCPI_ESR_PON}, {-699, -600, SCPI_ESR_URQ},
    {-799, -700, SCPI_ESR_REQ}, {-899, -800, SCPI_ESR_OPC},
};

// Adds no plus sign or padding for positive values.
void append_decimal(std::string& out, int value)
{
    // Twelve characters hold the longest 32-bit value, -2147483648, with its terminating zero.
    char digits[12];
    int n = scpi_long_to_str(value, digits, sizeof(digits));
    out.append(digits, static_cast<size_t>(n));
}

// The slot the next entry is written into (its old capacity is reused).
std::string* queue_push_slot(scpi_error_queue_t* queue)
{
    // count alone tells a full ring from an empty one, since wr equals rd in both cases. The
    // zero-capacity test also keeps the modulo below from dividing by zero. With a capacity of 4,
    // writing slot 3 moves wr back to 0.
    if (queue->count >= queue->capacity || queue->capacity == 0) {
        return nullptr;
    }
    // The slot still holds the text of an earlier entry, so the caller must overwrite or clear it;
    // it already counts as queued at this point.
    std::string* slot = &queue->entries[queue->wr];
    queue->wr = static_cast<uint16_t>((queue->wr + 1) % queue->capacity);
    ++queue->count;
    return slot;
}

// Writes a register from a command: propagate 1.
void set_register(scpi_context_t* ctx, int index, int32_t value)
{
    // The value is cut to its low 16 bits, so callers check the range first, as read_enable does.
    scpi_reg_set(ctx, index, static_cast<uint16_t>(value), 1);
}

// Shared body of the four enable commands. It returns 1 for a refused value too, so the parser
// does not queue a further code made from the handler's result.
int read_enable(scpi_context_t* ctx, int index, int64_t max)
{
    // The register takes 0-max (255 for the 8-bit *ESE and *SRE, 65535 for
    // the 16-bit STATus enables); anything else is refused and changes nothing.
    int64_t value = 0;
    if (scpi_param_integer(ctx, 0, max, &value, 1)) {
        set_register(ctx, index, static_cast<int32_t>(value));
    }
    return 1;
}

}  // namespace

const char* scpi_error_text(int code)
{
    // The cast makes the lookup agree with the 16-bit code that is queued: 65423 and -113 both
    // find "Undefined header". A code not listed gets the default text, so the result is never
    // null.
    switch (static_cast<int16_t>(code)) {
    case 0:
        return "No error";
    case -800:
        return "Operation complete";
    case -700:
        return "Request control";
    case -600:
        return "User request";
    case -500:
        return "Power on";
    case -430:
        return "Query DEADLOCKED";
    case -420:
        return "Query UNTERMINATED";
    case -410:
        return "Query INTERRUPTED";
    case -400:
        return "Query error";
    case -365:
        return "Time out error";
    case -361:
        return "Parity error in program message";
    case -360:
        return "Communication error";
    case -350:
        return "Queue overflow";
    case -340:
        return "Calibration failed";
    case -330:
        return "Self-test failed";
    case -321:
        return "Out of memory";
    case -320:
        return "Storage fault";
    case -315:
        return "Configuration memory lost";
    case -314:
        return "Save/recall memory lost";
    case -313:
        return "Calibration memory lost";
    case -312:
        return "PUD memory lost";
    case -311:
        return "Memory error";
    case -310:
        return "System error";
    case -300:
        return "Device-specific error";
    case -294:
        return "Incompatible type";
    case -293:
        return "Referenced name already exists";
    case -292:
        return "Referenced name does not exist";
    case -290:
        return "Memory use error";
    case -286:
        return "Program runtime error";
    case -285:
        return "Program syntax error";
    case -284:
        return "Program currently running";
    case -283:
        return "Illegal variable name";
    case -282:
        return "Illegal program name";
    case -281:
        return "Cannot create program";
    case -280:
        return "Program error";
    case -278:
        return "Macro header not found";
    case -277:
        return "Macro redefinition not allowed";
    case -276:
        return "Macro recursion error";
    case -275:
        return "Macro definition too long";
    case -274:
        return "Macro parameter error";
    case -273:
        return "Illegal macro label";
    case -272:
        return "Macro execution error";
    case -271:
        return "Macro syntax error";
    case -270:
        return "Macro error";
    case -261:
        return "Math error in expression";
    case -260:
        return "Expression error";
    case -258:
        return "Media protected";
    case -257:
        return "File name error";
    case -256:
        return "File name not found";
    case -255:
        return "Directory full";
    case -254:
        return "Media full";
    case -253:
        return "Corrupt media";
    case -252:
        return "Missing media";
    case -251:
        return "Missing mass storage";
    case -250:
        return "Mass storage error";
    case -241:
        return "Hardware missing";
    case -240:
        return "Hardware error";
    case -233:
        return "Invalid version";
    case -232:
        return "Invalid format";
    case -231:
        return "Data questionable";
    case -230:
        return "Data corrupt or stale";
    case -226:
        return "Lists not same length";
    case -224:
        return "Illegal parameter value";
    case -223:
        return "Too much data";
    case -222:
        return "Data out of range";
    case -221:
        return "Settings conflict";
    case -220:
        return "Parameter error";
    case -215:
        return "Arm deadlock";
    case -214:
        return "Trigger deadlock";
    case -213:
        return "Init ignored";
    case -212:
        return "Arm ignored";
    case -211:
        return "Trigger ignored";
    case -210:
        return "Trigger error";
    case -203:
        return "Command protected";
    case -202:
        return "Settings lost due to rtl";
    case -201:
        return "Invalid while in local";
    case -200:
        return "Execution error";
    case -183:
        return "Invalid inside macro definition";
    case -181:
        return "Invalid outside macro definition";
    case -178:
        return "Expression data not allowed";
    case -171:
        return "Invalid expression";
    case -168:
        return "Block data not allowed";
    case -161:
        return "Invalid block data";
    case -160:
        return "Block data error";
    case -158:
        return "String data not allowed";
    case -151:
        return "Invalid string data";
    case -150:
        return "String data error";
    case -148:
        return "Character data not allowed";
    case -144:
        return "Character data too long";
    case -141:
        return "Invalid character data";
    case -140:
        return "Character data error";
    case -138:
        return "Suffix not allowed";
    case -134:
        return "Suffix too long";
    case -131:
        return "Invalid suffix";
    case -130:
        return "Suffix error";
    case -128:
        return "Numeric data not alloweds";
    case -124:
        return "Too many digits";
    case -123:
        return "Exponent too large";
    case -121:
        return "Invalid character in number";
    case -120:
        return "Numeric data error";
    case -115:
        return "Unexpected number of parameters";
    case -114:
        return "Header suffix out of range";
    case -113:
        return "Undefined header";
    case -112:
        return "Program mnemonic too long";
    case -111:
        return "Header separator error";
    case -110:
        return "Command header error";
    case -109:
        return "Missing parameter";
    case -108:
        return "Parameter not allowed";
    case -105:
        return "GET not allowed";
    case -104:
        return "Data type error";
    case -103:
        return "Invalid separator";
    case -102:
        return "Syntax error";
    case -101:
        return "Invalid character";
    case -100:
        return "Command error";
    default:
        return "Unknown error";
    }
}

// Stores the text as given and returns 0 when the ring is full. It touches no register, calls no
// callback and does not keep the last slot for an overflow entry; scpi_error_push does those
// things.
int scpi_error_queue_add(scpi_error_queue_t* queue, const std::string& entry)
{
    if (queue == nullptr) {
        return 0;
    }
    std::string* slot = queue_push_slot(queue);
    if (slot == nullptr) {
        return 0;
    }
    *slot = entry;
    return 1;
}

// Takes the oldest entry; a null out discards it. Returns 0 and leaves out untouched when there is
// nothing to take.
int scpi_error_queue_remove(scpi_error_queue_t* queue, std::string* out)
{
    if (queue == nullptr || queue->count == 0 || queue->capacity == 0) {
        return 0;
    }
    std::string& slot = queue->entries[queue->rd];
    // Swapping hands the text over without a copy. The slot receives the caller's old string,
    // which is why it is cleared next.
    if (out != nullptr) {
        out->swap(slot);
    }
    slot.clear();
    queue->rd = static_cast<uint16_t>((queue->rd + 1) % queue->capacity);
    --queue->count;
    return 1;
}

int scpi_error_queue_count(const scpi_error_queue_t* queue)
{
    return queue != nullptr ? queue->count : 0;
}

// Queues one error and raises its status. Each path through here empties scpi_current_command_text
// once the context is known to exist, so a later error cannot quote a command that was already
// reported.
void scpi_error_push(scpi_context_t* ctx, int code)
{
    if (ctx == nullptr) {
        return;
    }
    const int16_t c = static_cast<int16_t>(code);
    scpi_error_queue_t* queue = ctx->error_queue;
    // A context without a queue counts as full, so its errors are dropped before any slot is
    // touched.
    const int n = queue != nullptr ? queue->count : SCPI_ERROR_QUEUE_SIZE;
    // The last free slot is reserved for the overflow entry. With SCPI_ERROR_QUEUE_SIZE - 2
    // entries held the error is written normally, with one more held the overflow entry takes its
    // place, and with the queue full nothing is written.
    if (n >= SCPI_ERROR_QUEUE_SIZE - 1) {
        scpi_current_command_text.clear();
        if (n >= SCPI_ERROR_QUEUE_SIZE) {
            return;  // full: the error is lost, nothing else happens
        }
        std::string* slot = queue_push_slot(queue);
        if (slot == nullptr) {
            return;
        }
        *slot = kOverflowEntry;
    } else {
        // The entry is code, text and quoted command joined by commas, for example "-113,Undefined
        // header," followed by the header and its ending character. With no command text the entry
        // ends in the second comma.
        std::string* slot = queue_push_slot(queue);
        if (slot == nullptr) {
            scpi_current_command_text.clear();
            return;
        }
        slot->clear();
        append_decimal(*slot, c);
        slot->push_back(',');
        slot->append(scpi_error_text(c));
        slot->push_back(',');
        slot->append(scpi_current_command_text);
        scpi_current_command_text.clear();
    }

    // The bit comes from the code that was reported, even when the overflow entry was queued in
    // its place. Setting it can raise a service request through STB, so the control callback may
    // run before the error callback below.
    for (const esr_range_t& range : kEsrRanges) {
        if (c >= range.low && c <= range.high) {
            scpi_reg_set_bits(ctx, SCPI_REG_ESR, range.bit);
        }
    }
    if (ctx->iface != nullptr && ctx->iface->error != nullptr) {
        ctx->iface->error(ctx, c);
    }
    // Tells the parser that the current command has queued its error, so the handler's result is
    // not queued as well.
    ctx->cmd_error = 1;
}

// Returns the oldest entry, or the no-error text for an empty queue or a null context. Waiting
// start-up codes are queued first and therefore come out after the errors already in the queue.
std::string scpi_error_pop(scpi_context_t* ctx)
{
    if (ctx != nullptr) {
        for (std::atomic<int>& slot : g_startup_errors) {
            // The exchange takes the code and frees the slot in one step, so a code is reported
            // once even if two threads read errors together.
            if (int startup = slot.exchange(0)) {
                // Found at start: no command goes with it.
                std::string command;
                // The text at this moment belongs to the command that is reading the error. It is
                // set aside because scpi_error_push would quote it in the start-up entry and then
                // clear it.
                command.swap(scpi_current_command_text);
                scpi_error_push(ctx, startup);
                scpi_current_command_text.swap(command);
            }
        }
    }
    std::string entry;
    if (ctx == nullptr || !scpi_error_queue_remove(ctx->error_queue, &entry)) {
        return kEmptyEntry;
    }
    return entry;
}

// Empties the queue and restores its capacity, which also makes zeroed queue storage usable.
// Registers and waiting start-up codes are not touched.
void scpi_error_clear(scpi_context_t* ctx)
{
    if (ctx == nullptr || ctx->error_queue == nullptr) {
        return;
    }
    scpi_error_queue_t* queue = ctx->error_queue;
    // Give the entries' memory back, not only their text.
    for (std::string& entry : queue->entries) {
        std::string().swap(entry);
    }
    std::string().swap(scpi_current_command_text);
    queue->wr = 0;
    queue->rd = 0;
    queue->count = 0;
    queue->capacity = SCPI_ERROR_QUEUE_SIZE;
}

// Sums capacities, not lengths, over all slots and not just the pending ones, because a removed
// entry's slot can keep memory. Even empty strings may report some capacity, so the sum need not
// reach 0.
size_t scpi_held_input_bytes(const scpi_context_t* ctx)
{
    size_t n = scpi_current_command_text.capacity();
    if (ctx != nullptr && ctx->error_queue != nullptr) {
        for (const std::string& entry : ctx->error_queue->entries) {
            n += entry.capacity();
        }
    }
    if (ctx != nullptr && ctx->buffer != nullptr) {
        n += ctx->buffer->capacity();
    }
    return n;
}

// Start-up codes that scpi_error_pop has not yet moved into the queue are not counted.
int scpi_error_count(const scpi_context_t* ctx)
{
    return ctx != nullptr ? scpi_error_queue_count(ctx->error_queue) : 0;
}

// A bad index or missing registers reads as 0, which a caller cannot tell from a register that is
// zero.
uint16_t scpi_reg_get(const scpi_context_t* ctx, int index)
{
    if (ctx == nullptr || ctx->registers == nullptr || index < 0 || index >= SCPI_REG_COUNT) {
        return 0;
    }
    return ctx->registers[index];
}

// Stores a value and updates what depends on it by calling itself: enable and condition registers
// lead to an event register, event registers lead to STB, and STB leads to no other register, so
// the recursion ends. propagate has an effect only for the two condition registers, where 0 stores
// the condition without latching an event.
void scpi_reg_set(scpi_context_t* ctx, int index, uint16_t value, int propagate)
{
    if (ctx == nullptr || ctx->registers == nullptr || index < 0 || index >= SCPI_REG_COUNT) {
        return;
    }
    uint16_t* reg = ctx->registers;
    const uint16_t old = reg[index];
    uint16_t v = value;
    bool srq = false;
    // Stored before the switch because the nested calls read the registers again: a new ESE value
    // must be in place when the ESR case tests against it.
    reg[index] = v;
    switch (index) {
    case SCPI_REG_STB: {
        // RQS is the result of this test, so it is masked out of the enable bits; otherwise it
        // could keep itself set.
        uint16_t mask = static_cast<uint16_t>(reg[SCPI_REG_SRE] & ~SCPI_STB_RQS);
        if (v & mask) {
            v = static_cast<uint16_t>(v | SCPI_STB_RQS);
            // old still contains the previous RQS bit. Writing an unchanged status byte therefore
            // requests nothing, while RQS appearing, or another bit changing while an enabled one
            // is set, does.
            srq = v != old;
        } else {
            v = static_cast<uint16_t>(v & ~SCPI_STB_RQS);
        }
        break;
    }
    case SCPI_REG_SRE:
        // Writing STB back with its own value repeats the RQS test against the new mask. A bit
        // that was set before it was enabled can request service now.
        scpi_reg_set(ctx, SCPI_REG_STB, reg[SCPI_REG_STB], propagate);
        break;
    case SCPI_REG_ESR:
        // The summary bit in STB follows the event register both ways: one enabled event sets it,
        // and clearing the last enabled event removes it. The OPER and QUES cases work alike.
        if (v & reg[SCPI_REG_ESE]) {
            scpi_reg_set_bits(ctx, SCPI_REG_STB, SCPI_STB_ESB);
        } else {
            scpi_reg_clear_bits(ctx, SCPI_REG_STB, SCPI_STB_ESB);
        }
        break;
    case SCPI_REG_ESE:
        // Rewrites the event register with its own value so that its summary bit is worked out
        // again under the new enable mask.
        scpi_reg_set(ctx, SCPI_REG_ESR, reg[SCPI_REG_ESR], propagate);
        break;
    case SCPI_REG_OPER:
        if (v & reg[SCPI_REG_OPERE]) {
            scpi_reg_set_bits(ctx, SCPI_REG_STB, SCPI_STB_OPER);
        } else {
            scpi_reg_clear_bits(ctx, SCPI_REG_STB, SCPI_STB_OPER);
        }
        break;
    case SCPI_REG_OPERE:
        scpi_reg_set(ctx, SCPI_REG_OPER, reg[SCPI_REG_OPER], propagate);
        break;
    case SCPI_REG_QUES:
        if (v & reg[SCPI_REG_QUESE]) {
            scpi_reg_set_bits(ctx, SCPI_REG_STB, SCPI_STB_QUES);
        } else {
            scpi_reg_clear_bits(ctx, SCPI_REG_STB, SCPI_STB_QUES);
        }
        break;
    case SCPI_REG_QUESE:
        scpi_reg_set(ctx, SCPI_REG_QUES, reg[SCPI_REG_QUES], propagate);
        break;
    case SCPI_REG_OPERC:
        // A condition latches into its event register only when none of the
        // changed bits is already pending there.
        if (propagate && ((v ^ old) & reg[SCPI_REG_OPER]) == 0) {
            scpi_reg_set(ctx, SCPI_REG_OPER, static_cast<uint16_t>(reg[SCPI_REG_OPER] | v), 1);
        }
        break;
    // Going from 0 to 4 with no event pending latches 4. Going back to 0 leaves the event at 4,
    // since the changed bit is pending there; it stays until the event query or *CLS clears it.
    case SCPI_REG_QUESC:
        if (propagate && ((v ^ old) & reg[SCPI_REG_QUES]) == 0) {
            scpi_reg_set(ctx, SCPI_REG_QUES, static_cast<uint16_t>(reg[SCPI_REG_QUES] | v), 1);
        }
        break;
    default:
        break;
    }
    // Matters for STB, whose value may have gained or lost RQS in the switch; the other registers
    // get the same value again.
    reg[index] = v;
    // Called after the store, so a callback that reads STB sees the value it was passed.
    if (srq && ctx->iface != nullptr && ctx->iface->control != nullptr) {
        ctx->iface->control(ctx, 1, reg[SCPI_REG_STB]);
    }
}

// Read, change and write are separate steps without a lock, so two threads must not change one
// register at the same time.
void scpi_reg_set_bits(scpi_context_t* ctx, int index, uint16_t bits)
{
    scpi_reg_set(ctx, index, static_cast<uint16_t>(scpi_reg_get(ctx, index) | bits), 1);
}

// Passes propagate 0, so dropping one condition bit does not latch the remaining ones as new
// events.
void scpi_reg_clear_bits(scpi_context_t* ctx, int index, uint16_t bits)
{
    scpi_reg_set(ctx, index, static_cast<uint16_t>(scpi_reg_get(ctx, index) & ~bits), 0);
}

// Resets the input position and the error queue but leaves the status registers as they are. A
// context without a queue gets the process-wide default one.
void scpi_init(scpi_context_t* ctx)
{
    if (ctx == nullptr) {
        return;
    }
    ctx->buffer_position = 0;
    if (ctx->error_queue == nullptr) {
        ctx->error_queue = &g_default_queue;
    }
    scpi_error_clear(ctx);
}

// Ties a context to caller-owned storage, which must outlive it because only pointers are kept.
// Neither pointer is checked for null.
void scpi_context_bind(scpi_context_t* ctx, scpi_context_storage_t* storage,
                       const scpi_command_t* cmdlist, const scpi_interface_t* iface)
{
    *ctx = scpi_context_t{};
    // The assignment above has zeroed each field, user_context included, so a caller sets its own
    // fields after this call.
    ctx->cmdlist = cmdlist;
    ctx->iface = iface;
    ctx->buffer = &storage->buffer;
    ctx->error_queue = &storage->error_queue;
    ctx->registers = storage->registers;
    ctx->units = scpi_units_def;
    ctx->special_numbers = scpi_special_numbers_def;
    // Cleared directly and not through scpi_reg_set, so no callback runs during the setup.
    std::memset(storage->registers, 0, sizeof(storage->registers));
    scpi_init(ctx);
}

// Clearing the three event registers also drops their summary bits in STB, and RQS with them if no
// other enabled bit is left. Enable and condition registers keep their values.
int scpi_common_cls(scpi_context_t* ctx)
{
    set_register(ctx, SCPI_REG_ESR, 0);
    scpi_error_clear(ctx);
    set_register(ctx, SCPI_REG_OPER, 0);
    set_register(ctx, SCPI_REG_QUES, 0);
    return 1;
}

int scpi_common_ese(scpi_context_t* ctx)
{
    return read_enable(ctx, SCPI_REG_ESE, 255);
}

int scpi_common_ese_q(scpi_context_t* ctx)
{
    scpi_result_int(ctx, scpi_reg_get(ctx, SCPI_REG_ESE));
    return 1;
}

// Reading is destructive: the value is answered first and then cleared, which also removes the ESB
// summary bit from STB.
int scpi_common_esr_q(scpi_context_t* ctx)
{
    scpi_result_int(ctx, scpi_reg_get(ctx, SCPI_REG_ESR));
    set_register(ctx, SCPI_REG_ESR, 0);
    return 1;
}

// Answers four items in fixed order: manufacturer, model, serial number, software version.
int scpi_common_idn_q(scpi_context_t* ctx)
{
    // Static because ctx->idn keeps pointing here after the return; the next rebuild overwrites
    // the texts in place.
    static char values[4][SCPI_IDN_VALUE_SIZE];
    // The answer is built once and kept while the identity items and the
    // hooks stay as they were.
    static bool cached = false;
    static unsigned cached_version = 0;
    static unsigned cached_generation = 0;
    const scpi_device_hooks_t& hooks = scpi_get_device_hooks();
    const unsigned generation = scpi_device_hooks_generation();
    unsigned (*version_of)() = scpi_get_identity_version_hook();
    // Version and generation are read before the items are fetched. If the identity changes during
    // the fetch, the older number is stored and the next query builds the answer again.
    const unsigned version = version_of != nullptr ? version_of() : 0;
    // Without a version hook a change could not be noticed, so the answer is then rebuilt for each
    // query.
    if (cached && version_of != nullptr && version == cached_version &&
        generation == cached_generation) {
        for (int i = 0; i < 4; ++i) {
            ctx->idn[i] = values[i];
            scpi_result_string(ctx, values[i]);
        }
        return 1;
    }

    char* manufacturer = values[0];
    manufacturer[0] = '\0';
    if (hooks.get_glemma_info != nullptr) {
        hooks.get_glemma_info(SCPI_IDN_ITEM_MANUFACTURER, manufacturer, SCPI_IDN_VALUE_SIZE);
        // Ends the text even if the hook filled the whole buffer.
        manufacturer[SCPI_IDN_VALUE_SIZE - 1] = '\0';
    }
    if (manufacturer[0] == '\0') {
        std::strcpy(manufacturer, "Valdora");
        err_lib_print_error("VEK_glemma_config_info.xml do not have manufactuere information");
    }
    // Runs after the fallback, so a missing name and a configured bare name give the same full
    // answer, while a longer name is left alone. The result takes 17 bytes with its zero, which
    // SCPI_IDN_VALUE_SIZE must allow.
    if (std::strcmp(manufacturer, "Valdora") == 0) {
        std::strcat(manufacturer, " Labworks");
    }

    static const int kItems[3] = {SCPI_IDN_ITEM_MODEL, SCPI_IDN_ITEM_SERIAL_NUMBER,
                                  SCPI_IDN_ITEM_SOFTWARE_VERSION};
    for (int i = 0; i < 3; ++i) {
        // Slot 0 belongs to the manufacturer, so item i goes into slot i + 1. Without a hook the
        // item stays an empty string.
        char* value = values[i + 1];
        std::memset(value, 0, SCPI_IDN_VALUE_SIZE);
        if (hooks.get_device_info != nullptr) {
            hooks.get_device_info(kItems[i], value, SCPI_IDN_VALUE_SIZE);
            value[SCPI_IDN_VALUE_SIZE - 1] = '\0';
        }
        // A single space stands for an item reported as "empty". It is not an empty string, so it
        // does not prevent the answer from being kept below.
        if (std::strcmp(value, "empty") == 0) {
            std::strcpy(value, " ");
        }
    }

    for (int i = 0; i < 4; ++i) {
        ctx->idn[i] = values[i];
        scpi_result_string(ctx, values[i]);
    }
    // An empty item may still be published: such a text is not kept.
    cached = values[1][0] != '\0' && values[2][0] != '\0' && values[3][0] != '\0';
    cached_version = version;
    cached_generation = generation;
    return 1;
}

// Null removes the function, after which the three waiting commands no longer block.
void scpi_set_operation_wait(void (*wait)())
{
    g_operation_wait = wait;
}

// May run before any context exists. The code is dropped when all four slots hold other codes, and
// code 0 leaves the slots unchanged because 0 marks a free one.
void scpi_queue_startup_error(int code)
{
    // A code already waiting is not queued twice.
    for (std::atomic<int>& slot : g_startup_errors) {
        int held = 0;
        // On failure the exchange puts the slot's present value into held, so the second test
        // compares the new code with the one waiting there.
        if (slot.compare_exchange_strong(held, code) || held == code) {
            return;
        }
    }
}

// The wait happens inside the command, so the OPC bit is already set when the next command of the
// message runs.
int scpi_common_opc(scpi_context_t* ctx)
{
    wait_for_operations();
    scpi_reg_set_bits(ctx, SCPI_REG_ESR, SCPI_ESR_OPC);
    return 1;
}

// The answer is written after the wait, so its arrival tells the controller that the operations
// have ended. The ESR bit is not set here.
int scpi_common_opc_q(scpi_context_t* ctx)
{
    wait_for_operations();
    scpi_result_int(ctx, 1);
    return 1;
}

// Goes through the settings hook alone; the status registers and the error queue are not touched
// here. Without a hook the command still succeeds.
int scpi_common_rst(scpi_context_t*)
{
    const scpi_device_hooks_t& hooks = scpi_get_device_hooks();
    if (hooks.load_settings_file != nullptr) {
        hooks.load_settings_file(0, nullptr);  // the default settings; result not used
    }
    return 1;
}

int scpi_common_sre(scpi_context_t* ctx)
{
    return read_enable(ctx, SCPI_REG_SRE, 255);
}

int scpi_common_sre_q(scpi_context_t* ctx)
{
    scpi_result_int(ctx, scpi_reg_get(ctx, SCPI_REG_SRE));
    return 1;
}

// Answers the stored byte, RQS included, and clears nothing.
int scpi_common_stb_q(scpi_context_t* ctx)
{
    scpi_result_int(ctx, scpi_reg_get(ctx, SCPI_REG_STB));
    return 1;
}

int scpi_common_tst_q(scpi_context_t* ctx)
{
    const scpi_device_hooks_t& hooks = scpi_get_device_hooks();
    // The self-test runs inside the query and its result is passed on unchanged; -1 means that no
    // hook is installed.
    scpi_result_int(ctx, hooks.run_selftest != nullptr ? hooks.run_selftest() : -1);
    return 1;
}

int scpi_common_wai(scpi_context_t*)
{
    wait_for_operations();
    return 1;
}

// Each query removes one entry, so a controller repeats it until the no-error text comes back.
int scpi_system_error_q(scpi_context_t* ctx)
{
    std::string entry = scpi_error_pop(ctx);
    scpi_result_string(ctx, entry.c_str());
    return 1;
}

int scpi_system_version_q(scpi_context_t* ctx)
{
    scpi_result_string(ctx, "1999.0");
    return 1;
}

int scpi_system_count_q(scpi_context_t* ctx)
{
    scpi_result_int(ctx, scpi_error_count(ctx));
    return 1;
}

// Reads the present state without clearing it, unlike the event query.
int scpi_status_oper_condition_q(scpi_context_t* ctx)
{
    scpi_result_int(ctx, scpi_reg_get(ctx, SCPI_REG_OPERC));
    return 1;
}

int scpi_status_oper_enable(scpi_context_t* ctx)
{
    return read_enable(ctx, SCPI_REG_OPERE, 65535);
}

// Clearing after the answer lets a later change of the same condition bit latch again. A condition
// that merely stays set does not come back by itself.
int scpi_status_oper_event_q(scpi_context_t* ctx)
{
    scpi_result_int(ctx, scpi_reg_get(ctx, SCPI_REG_OPER));
    set_register(ctx, SCPI_REG_OPER, 0);
    return 1;
}

int scpi_status_ques_condition_q(scpi_context_t* ctx)
{
    scpi_result_int(ctx, scpi_reg_get(ctx, SCPI_REG_QUESC));
    return 1;
}

int scpi_status_ques_enable(scpi_context_t* ctx)
{
    return read_enable(ctx, SCPI_REG_QUESE, 65535);
}

// Reads and clears like the operation event query, with the QUES summary bit in STB following.
int scpi_status_ques_event_q(scpi_context_t* ctx)
{
    scpi_result_int(ctx, scpi_reg_get(ctx, SCPI_REG_QUES));
    set_register(ctx, SCPI_REG_QUES, 0);
    return 1;
}

int scpi_status_preset(scpi_context_t*)
{
    const scpi_device_hooks_t& hooks = scpi_get_device_hooks();
    if (hooks.preset_settings != nullptr) {
        hooks.preset_settings();
    }
    return 1;
}

// A query and its setting form are separate entries, and a bracketed node may be left out, so
// SYST:ERR? and SYST:ERR:NEXT? reach the same handler. A new entry needs
// SCPI_BUILTIN_COMMAND_COUNT to match: too small a count does not compile, and too large a one
// leaves entries with a null pattern, which end a table.
const scpi_command_t scpi_builtin_commands[SCPI_BUILTIN_COMMAND_COUNT] = {
    {"*CLS", scpi_common_cls, 1},
    {"*ESE", scpi_common_ese, 1},
    {"*ESE?", scpi_common_ese_q, 1},
    {"*ESR?", scpi_common_esr_q, 1},
    {"*IDN?", scpi_common_idn_q, 1},
    {"*OPC", scpi_common_opc, 1},
    {"*OPC?", scpi_common_opc_q, 1},
    {"*RST", scpi_common_rst, 1},
    {"*SRE", scpi_common_sre, 1},
    {"*SRE?", scpi_common_sre_q, 1},
    {"*STB?", scpi_common_stb_q, 1},
    {"*TST?", scpi_common_tst_q, 1},
    {"*WAI", scpi_common_wai, 1},
    {"SYSTem:ERRor[:NEXT]?", scpi_system_error_q, 1},
    {"SYSTem:VERSion?", scpi_system_version_q, 1},
    {"SYSTem:COUNt?", scpi_system_count_q, 1},
    {"STATus:OPERation:CONDition?", scpi_status_oper_condition_q, 1},
    {"STATus:OPERation:ENABle", scpi_status_oper_enable, 1},
    {"STATus:OPERation[:EVENt]?", scpi_status_oper_event_q, 1},
    {"STATus:QUEStionable:CONDition?", scpi_status_ques_condition_q, 1},
    {"STATus:QUEStionable:ENABle", scpi_status_ques_enable, 1},
    {"STATus:QUEStionable[:EVENt]?", scpi_status_ques_event_q, 1},
    {"STATus:PRESet", scpi_status_preset, 1},
};
