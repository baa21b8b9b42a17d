// The raw flash messages: write and read through the set and get of one
// class, the block erase through the set of another.
#include "cfg/instrument/flash/cfg_flash_msg.h"

#include "cfg/task/cfg_msg.h"
#include "drv/flash/drv_flash_ops.h"

CFG_MSG_ID_DEFINE(cfg_flash_msg)
class cfg_flash_msg_t : public cfg_msg_t {
public:
    // The request holds only a pointer to the caller's record, so the record and its p_buff must
    // stay alive until the client call returns. A null record answers RESULT_FAIL without reaching
    // the driver.
    int deal_set_message(cfg_request_t* r) override
    {
        const cfg_flash_data_t* d = r->value.get_ptr<cfg_flash_data_t>();
        return d ? drv_write_flash(d->address, d->length, d->p_buff) : RESULT_FAIL;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        const cfg_flash_data_t* d = r->value.get_ptr<cfg_flash_data_t>();
        // The driver fills the caller's p_buff directly; no flash bytes travel in the message.
        return d ? drv_read_flash(d->address, d->length, d->p_buff) : RESULT_FAIL;
    }
};

CFG_MSG_ID_DEFINE(cfg_flash_clear_msg)
class cfg_flash_clear_msg_t : public cfg_msg_t {
public:
    // Reads block_id alone, so a caller may leave the address and length 0 and p_buff null.
    int deal_set_message(cfg_request_t* r) override
    {
        const cfg_flash_data_t* d = r->value.get_ptr<cfg_flash_data_t>();
        return d ? drv_clear_flash_sector(d->block_id) : RESULT_FAIL;
    }
    // An erase has nothing to read back, so a get is refused.
    int deal_get_message(cfg_request_t*) override { return RESULT_FAIL; }
};

void cfg_flash_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_flash_msg_t>(receiver, cfg_flash_msg_store_id);
}

void cfg_flash_clear_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_flash_clear_msg_t>(receiver, cfg_flash_clear_msg_store_id);
}

// The set route ends in deal_set_message, the write.
int cfg_if_write_flash(cfg_flash_data_t* data)
{
    return cfg_if_set_ptr(cfg_flash_msg_wait_id, data, CFG_CH1);
}

// Same message id as the write; the get route alone makes it a read.
int cfg_if_read_flash(cfg_flash_data_t* data)
{
    return cfg_if_get_into(cfg_flash_msg_wait_id, data, CFG_CH1);
}

int cfg_if_clear_flash(cfg_flash_data_t* data)
{
    return cfg_if_set_ptr(cfg_flash_clear_msg_wait_id, data, CFG_CH1);
}
