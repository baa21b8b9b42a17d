/*
 * Runs DES on 8-byte blocks in two forms: the FIPS bit order, and an upgrade form that reverses
 * the bits of each key and data byte and of each S-box output. Lookup tables built at compile time
 * merge the permutations and S-boxes, so a block is one lookup pass, sixteen rounds and another
 * lookup pass. A schedule must be prepared with the form its blocks will use. The buffer function
 * works in the upgrade form only, with one key in a single pass or two keys in three. The key
 * reader parses a hex text file.
 */
#include "core/des_cipher.h"
#include "core/hex_digit.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

#include <glog/logging.h>

#include "core/result.h"
#include "platform/plat.h"

const char* const des_upgrade_key_file = "firmdata0/upgrade_cipher_key.txt";

namespace {

// Bit strings are held with position 1 in the most significant bit.

constexpr uint8_t kIp[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

// The inverse of kIp: kIp sends source position 58 to position 1, and the 58th entry here is 1.
constexpr uint8_t kFp[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25,
};

constexpr uint8_t kP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

// The first 28 entries fill C and the rest D. Positions 8, 16 up to 64 are absent, so one bit of
// each key byte has no effect: the lowest in the FIPS form, the highest in the upgrade form.
constexpr uint8_t kPc1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

// The first 24 entries draw on C (positions 1 to 28), the last 24 on D (29 to 56), so each half of
// a subkey comes from one half of the key.
constexpr uint8_t kPc2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// The shifts add up to 28, a full turn, so C and D end where they began.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box is four rows of 16, indexed as row * 16 + column.
constexpr uint8_t kSbox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// Mirrors the low eight bits: 0x13 becomes 0xC8.
constexpr unsigned rev8(unsigned v)
{
    unsigned r = 0;
    for (int i = 0; i < 8; ++i) {
        r |= ((v >> i) & 1u) << (7 - i);
    }
    return r;
}

// Mirrors the bits inside each byte but leaves the bytes in place: 0x0102 becomes 0x8040.
constexpr uint64_t rev8_each(uint64_t v)
{
    uint64_t r = 0;
    for (int k = 0; k < 8; ++k) {
        r |= static_cast<uint64_t>(rev8(static_cast<unsigned>(v >> (8 * k)) & 0xFFu)) << (8 * k);
    }
    return r;
}

// A 64-bit permutation split by input byte: the result for a whole word is
// the OR of the eight entries picked by its bytes (byte 0 = positions 1..8).
struct byte_lut_t {
    uint64_t entry[8][256];
};

// reverse_in: the input bytes carry their bits in reverse order (the upgrade
// form on the way in); reverse_out: each output byte is bit-reversed (on the
// way out).
constexpr byte_lut_t make_lut(const uint8_t (&table)[64], bool reverse_in, bool reverse_out)
{
    // Where each source position lands.
    uint64_t dest[64] = {};
    for (int p = 0; p < 64; ++p) {
        // The table names the source of each output position, and this turns it round: kIp[0] is
        // 58, so dest[57] gets bit 63.
        dest[table[p] - 1] |= 1ull << (63 - p);
    }
    if (reverse_out) {
        for (int src = 0; src < 64; ++src) {
            // Mirroring each single destination is enough, because the entries are only ORs of
            // these values.
            dest[src] = rev8_each(dest[src]);
        }
    }
    byte_lut_t lut{};
    for (int k = 0; k < 8; ++k) {
        for (unsigned v = 0; v < 256; ++v) {
            uint64_t out = 0;
            for (int b = 0; b < 8; ++b) {
                if (((v >> b) & 1u) != 0) {
                    // Bit 7 of a byte is its first position, hence 7 - b; reversed input makes bit
                    // 0 the first. For k 0 and v 0x80 the source index is 0, or 7 when reversed.
                    out |= dest[8 * k + (reverse_in ? b : 7 - b)];
                }
            }
            lut.entry[k][v] = out;
        }
    }
    return lut;
}

// S-box followed by P, per S-box and 6-bit input.
struct sp_table_t {
    uint32_t entry[8][64];
};

constexpr sp_table_t make_sp(bool lsb_first)
{
    sp_table_t sp{};
    for (int i = 0; i < 8; ++i) {
        for (unsigned g = 0; g < 64; ++g) {
            // The outer two bits choose the row and the middle four the column: g 45 (binary
            // 101101) gives row 3, column 6, which is 1 in the first box.
            const unsigned row = ((g >> 4) & 2u) | (g & 1u);
            const unsigned col = (g >> 1) & 0xFu;
            unsigned v = kSbox[i][row * 16 + col];
            if (lsb_first) {
                // Mirrors the four output bits, so 1 becomes 8. It must come before P, which
                // scatters them over the word.
                v = ((v & 1u) << 3) | ((v & 2u) << 1) | ((v & 4u) >> 1) | ((v & 8u) >> 3);
            }
            // Box i supplies positions 4i+1 to 4i+4 of P's input, so box 0 lands in the top four
            // bits.
            const uint32_t pre = static_cast<uint32_t>(v) << (28 - 4 * i);
            uint32_t out = 0;
            for (int p = 0; p < 32; ++p) {
                if (((pre >> (32 - kP[p])) & 1u) != 0) {
                    out |= 1u << (31 - p);
                }
            }
            // P moves each input bit to a place of its own, so the entries of different boxes
            // never overlap and a round can join them with OR.
            sp.entry[i][g] = out;
        }
    }
    return sp;
}

constexpr byte_lut_t kIpFips = make_lut(kIp, false, false);
// The upgrade form mirrors bytes only at the outer edges: on the way in here, on the way out in
// kFpUpgrade. Between them both forms number the halves' bits alike.
constexpr byte_lut_t kIpUpgrade = make_lut(kIp, true, false);
constexpr byte_lut_t kFpFips = make_lut(kFp, false, false);
constexpr byte_lut_t kFpUpgrade = make_lut(kFp, false, true);
constexpr sp_table_t kSpFips = make_sp(false);
constexpr sp_table_t kSpUpgrade = make_sp(true);

inline uint64_t permute(const byte_lut_t& lut, uint64_t x)
{
    return lut.entry[0][x >> 56] | lut.entry[1][(x >> 48) & 0xFF] | lut.entry[2][(x >> 40) & 0xFF] |
           lut.entry[3][(x >> 32) & 0xFF] | lut.entry[4][(x >> 24) & 0xFF] |
           lut.entry[5][(x >> 16) & 0xFF] | lut.entry[6][(x >> 8) & 0xFF] | lut.entry[7][x & 0xFF];
}

inline uint64_t load_be64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

inline void store_be64(unsigned char* p, uint64_t v)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v);
        v >>= 8;
    }
}

// n must be 1 to 31; the rounds use 1 to 29.
inline uint32_t rotl32(uint32_t x, unsigned n)
{
    return (x << n) | (x >> (32 - n));
}

// f(R, K): the expansion E picks, for S-box i, positions 4i..4i+5 of R
// (cyclically), which a rotation brings to the low six bits.
inline uint32_t feistel(const sp_table_t& sp, uint32_t r, const uint8_t* k)
{
    // A rotation by 5 puts positions 32, 1, 2, 3, 4, 5 in the low six bits, the first group of E.
    // The subkey group is XORed straight into the table index, so it must stay below 64.
    return sp.entry[0][(rotl32(r, 5) & 0x3F) ^ k[0]] | sp.entry[1][(rotl32(r, 9) & 0x3F) ^ k[1]] |
           sp.entry[2][(rotl32(r, 13) & 0x3F) ^ k[2]] | sp.entry[3][(rotl32(r, 17) & 0x3F) ^ k[3]] |
           sp.entry[4][(rotl32(r, 21) & 0x3F) ^ k[4]] | sp.entry[5][(rotl32(r, 25) & 0x3F) ^ k[5]] |
           sp.entry[6][(rotl32(r, 29) & 0x3F) ^ k[6]] | sp.entry[7][(rotl32(r, 1) & 0x3F) ^ k[7]];
}

// One pass over a buffer with a prepared schedule.
struct buffer_keys_t {
    des_key_schedule_t first;
    // Filled only when two_keys is true; otherwise it must not be read.
    des_key_schedule_t second;
    bool two_keys;
};

}  // namespace

// Expands an 8-byte key into sixteen subkeys of eight 6-bit groups, the layout feistel indexes by.
// The order is that of enciphering; deciphering walks the same schedule backwards.
void des_set_key(des_key_schedule_t* schedule, const unsigned char key[8], des_form_t form)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) {
        // Mirroring the key bytes first lets both forms share the rest of the derivation.
        bytes[i] = form == DES_FORM_UPGRADE ? static_cast<unsigned char>(rev8(key[i])) : key[i];
    }
    const uint64_t k = load_be64(bytes);

    uint32_t c = 0, d = 0;
    for (int p = 0; p < 28; ++p) {
        c = (c << 1) | static_cast<uint32_t>((k >> (64 - kPc1[p])) & 1u);
        d = (d << 1) | static_cast<uint32_t>((k >> (64 - kPc1[p + 28])) & 1u);
    }
    for (int round = 0; round < 16; ++round) {
        const unsigned s = kShifts[round];
        // C and D are 28-bit rings held in 32-bit words; the mask drops what the left shift pushes
        // past bit 27.
        c = ((c << s) | (c >> (28 - s))) & 0xFFFFFFFu;
        d = ((d << s) | (d >> (28 - s))) & 0xFFFFFFFu;
        const uint64_t cd = (static_cast<uint64_t>(c) << 28) | d;  // position 1 at bit 55
        for (int g = 0; g < 8; ++g) {
            uint8_t group = 0;
            for (int b = 0; b < 6; ++b) {
                // The first position picked becomes the group's top bit, matching the order in
                // which feistel presents the bits of R.
                group = static_cast<uint8_t>((group << 1) | ((cd >> (56 - kPc2[6 * g + b])) & 1u));
            }
            schedule->subkey[round][g] = group;
        }
    }
}

// in and out may be the same block, since the input is loaded whole before anything is stored. Any
// direction other than DES_ENCIPHER deciphers.
void des_crypt_block(const des_key_schedule_t* schedule, const unsigned char in[8],
                     unsigned char out[8], int direction, des_form_t form)
{
    const bool upgrade = form == DES_FORM_UPGRADE;
    const sp_table_t& sp = upgrade ? kSpUpgrade : kSpFips;
    const uint64_t x = permute(upgrade ? kIpUpgrade : kIpFips, load_be64(in));
    uint32_t l = static_cast<uint32_t>(x >> 32);
    uint32_t r = static_cast<uint32_t>(x);

    if (!upgrade) {
        // FIPS 46: deciphering is enciphering with the keys in reverse order,
        // and the halves are exchanged before the final permutation.
        for (int i = 0; i < 16; ++i) {
            const uint8_t* k = schedule->subkey[direction == DES_ENCIPHER ? i : 15 - i];
            const uint32_t t = r;
            r = l ^ feistel(sp, r, k);
            l = t;
        }
        store_be64(out, permute(kFpFips, (static_cast<uint64_t>(r) << 32) | l));
        return;
    }

    // This form does not exchange the halves before the final permutation, so reversing the key
    // order alone would not undo it. Deciphering inverts each round instead: the old r is the
    // present l, and the old l is f(l) XOR the present r.
    if (direction == DES_ENCIPHER) {
        for (int i = 0; i < 16; ++i) {
            const uint32_t t = r;
            r = l ^ feistel(sp, r, schedule->subkey[i]);
            l = t;
        }
    } else {
        for (int i = 15; i >= 0; --i) {
            const uint32_t t = l;
            l = feistel(sp, l, schedule->subkey[i]) ^ r;
            r = t;
        }
    }
    store_be64(out, permute(kFpUpgrade, (static_cast<uint64_t>(l) << 32) | r));
}

// Reads as well as writes the rounded length, so capacity must hold for both buffers. Input bytes
// between len and that length are processed as they stand, so the caller decides their content.
int des_crypt_buffer(unsigned char* out, const unsigned char* in, size_t len,
                     const unsigned char* key, size_t key_len, int direction, size_t capacity)
{
    if (out == nullptr || in == nullptr || key == nullptr || len == 0) {
        return RESULT_FAIL;
    }
    const size_t total = des_rounded_length(len);
    // The first test catches a rounded length that wrapped past the largest size_t.
    if (total < len || capacity < total) {
        LOG(ERROR) << "des_crypt_buffer: " << total << " bytes to process, buffers hold " << capacity;
        return RESULT_FAIL;
    }

    unsigned char key16[16] = {};
    // Missing key bytes stay zero and those after the sixteenth are ignored. A 10-byte key gives a
    // second key of its bytes 8 and 9 followed by six zeros.
    std::memcpy(key16, key, key_len < 16 ? key_len : 16);
    buffer_keys_t keys;
    des_set_key(&keys.first, key16, DES_FORM_UPGRADE);
    keys.two_keys = key_len > 8;
    if (keys.two_keys) {
        des_set_key(&keys.second, key16 + 8, DES_FORM_UPGRADE);
    }

    const int forward = direction == DES_ENCIPHER ? DES_ENCIPHER : DES_DECIPHER;
    const int backward = forward == DES_ENCIPHER ? DES_DECIPHER : DES_ENCIPHER;
    for (size_t offset = 0; offset < total; offset += 8) {
        unsigned char block[8];
        // Working in a local block lets out and in be the same buffer.
        std::memcpy(block, in + offset, 8);
        des_crypt_block(&keys.first, block, block, forward, DES_FORM_UPGRADE);
        if (keys.two_keys) {
            // Enciphering runs encipher, decipher, encipher and deciphering the mirror image, with
            // the first key on the outside both times, so one undoes the other. With equal halves
            // the first two steps cancel and a single pass remains.
            des_crypt_block(&keys.second, block, block, backward, DES_FORM_UPGRADE);
            des_crypt_block(&keys.first, block, block, forward, DES_FORM_UPGRADE);
        }
        std::memcpy(out + offset, block, 8);
    }
    return RESULT_OK;
}

// Leaves *key untouched unless it succeeds. A file that cannot be opened and one with the wrong
// content return different codes.
int des_read_upgrade_key(std::vector<unsigned char>* key)
{
    const std::string path = plat_app_path(des_upgrade_key_file);
    std::ifstream file(path);
    if (!file) {
        LOG(ERROR) << "cannot read the upgrade cipher key " << path;
        return RESULT_NOT_FOUND;
    }

    std::vector<unsigned char> bytes;
    int key_lines = 0;
    std::string line;
    bool valid = true;
    while (std::getline(file, line)) {
        size_t begin = 0;
        size_t end = line.size();
        while (begin < end && std::isspace(static_cast<unsigned char>(line[begin]))) {
            ++begin;
        }
        // Trimming the end also removes the carriage return of a file with CR LF line breaks.
        while (end > begin && std::isspace(static_cast<unsigned char>(line[end - 1]))) {
            --end;
        }
        if (begin == end || line[begin] == '#') {
            continue;
        }
        ++key_lines;
        const size_t digits = end - begin;
        // At most 32 digits make 16 bytes, as many as des_crypt_buffer uses. An even count also
        // ensures that line[i + 1] below is a digit of the same trimmed text.
        if (digits % 2 != 0 || digits > 32) {
            valid = false;
            break;
        }
        for (size_t i = begin; i < end && valid; i += 2) {
            const int high = hex_digit_value(line[i]);
            const int low = hex_digit_value(line[i + 1]);
            if (high < 0 || low < 0) {
                valid = false;
            }
            // A bad pair still adds a byte here, but the list is dropped when valid is false.
            bytes.push_back(static_cast<unsigned char>(high * 16 + low));
        }
        if (!valid) {
            break;
        }
    }
    // The count rejects a file with no key line, and one with several, whose bytes would otherwise
    // have been joined into one key.
    if (!valid || key_lines != 1) {
        LOG(ERROR) << "the upgrade cipher key " << path << " is not one line of 2 to 32 hex digits";
        return RESULT_INVALID_PARAM;
    }
    *key = bytes;
    return RESULT_OK;
}
