// MD5 digests (RFC 1321) and the 32-bit byte-sum checksum.
//
// A checksum field holds the two's complement of the byte sum of the data it
// protects, so that the byte sum plus the field is 0 modulo 2^32.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct md5_ctx_t {
    uint32_t count[2];  // bit count, low word first
    uint32_t state[4];  // A, B, C, D
    unsigned char buffer[64];
    unsigned char digest[16];
};

void md5_init(md5_ctx_t* ctx);
void md5_update(md5_ctx_t* ctx, const void* data, size_t len);
// Pads, closes the context and writes the 16 digest bytes.
void md5_final(unsigned char out[16], md5_ctx_t* ctx);

// The raw 16-byte digest of a whole file: 1, or -1 when the file cannot be
// opened ("fopen <path> failed" on standard error, out untouched).
int file_md5(const std::string& path, unsigned char out[16]);

// The byte sum (bytes as 0..255, wrapping at 2^32): 1, or 0 for a null
// argument (logged).
int crc_lib_sum(uint32_t* p_sum, const void* p_src, uint32_t len);
// The negated byte sum: 1, or 0 for a null argument (logged).
int crc_lib_checksum(uint32_t* p_sum, const void* p_src, uint32_t len);
// 1 when the checksum of the data equals expected, else 0.
int crc_lib_verify(const void* p_src, uint32_t len, uint32_t expected);
