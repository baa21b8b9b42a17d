// Block cipher on the DES tables and key schedule (FIPS 46).
//
// Upgrade images are enciphered with a form of DES of this system's own
// (DES_FORM_UPGRADE), which differs from FIPS 46 in three points:
// - bit order of bytes: block and key bytes b0..b7 give the bit string
//   x1..x64 with x(8k + j + 1) = bit j of bk (bit 0 the least significant),
//   and the output is packed back the same way;
// - each S-box entry v enters the 32-bit word least significant bit first;
// - no exchange of the halves before the final permutation (deciphering is
//   the exact inverse).
// DES_FORM_FIPS is the standard algorithm on the same code.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

enum des_form_t {
    DES_FORM_FIPS = 0,
    DES_FORM_UPGRADE = 1,
};

enum {
    DES_ENCIPHER = 0,
    DES_DECIPHER = 1,  // any value other than 0 deciphers
};

// The 16 round keys, each as eight 6-bit groups (group 1 first).
struct des_key_schedule_t {
    uint8_t subkey[16][8];
};

void des_set_key(des_key_schedule_t* schedule, const unsigned char key[8], des_form_t form);
// One 8-byte block; in and out may be the same.
void des_crypt_block(const des_key_schedule_t* schedule, const unsigned char in[8],
                     unsigned char out[8], int direction, des_form_t form);

// The number of bytes des_crypt_buffer processes for a length: the next
// multiple of 8.
constexpr size_t des_rounded_length(size_t len)
{
    return (len + 7) & ~static_cast<size_t>(7);
}

// Enciphers (direction 0) or deciphers (any other value) a buffer in the
// upgrade form, 8-byte block by block with no chaining. The length is raised
// to the next multiple of 8 and the bytes past len are processed as they
// stand; both buffers must hold capacity bytes, and a capacity below the
// rounded length is refused. The first min(key_len, 16) key bytes are used,
// zero-filled to 16: a key of up to 8 bytes is one DES key, a longer one two
// (E1 D2 E1 to encipher, D1 E2 D1 to decipher). out may equal in.
// 1 on success, 0 for a null buffer or key, a length of 0 or a short buffer.
int des_crypt_buffer(unsigned char* out, const unsigned char* in, size_t len,
                     const unsigned char* key, size_t key_len, int direction, size_t capacity);

// The setting that holds the upgrade cipher's key, under the application
// directory: one line of 2 to 32 hex digits (1 to 16 bytes); blank lines and
// lines starting with '#' are skipped.
extern const char* const des_upgrade_key_file;

// Reads the upgrade cipher's key: 1, -51 when the file cannot be read, -13
// when its content is not one key line.
int des_read_upgrade_key(std::vector<unsigned char>* key);
