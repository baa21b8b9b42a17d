// The raw flash service commands: WriteFLASH, ReadFLASH, ClearFLASH,
// WriteFLASHBLocK, ReadFLASHBLocK and WriteReadFLASHBLocK (short forms
// WFLASH, RFLASH, CFLASH, WFLASHBLK, RFLASHBLK, WRFLASHBLK).
#pragma once

struct scpi_context_t;

int scpi_write_flash(scpi_context_t* ctx);
int scpi_read_flash(scpi_context_t* ctx);
int scpi_clear_flash(scpi_context_t* ctx);
int scpi_write_flash_block(scpi_context_t* ctx);
int scpi_read_flash_block(scpi_context_t* ctx);
int scpi_write_read_flash_block(scpi_context_t* ctx);

void scpi_flash_register();
