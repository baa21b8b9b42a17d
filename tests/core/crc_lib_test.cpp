/*
 * Checks the MD5 digest, the 32-bit byte sum with its checksum, and the block cipher with its key
 * file. Digests and FIPS cipher results are compared with known values. For the upgrade form, a
 * slow bit-by-bit model of the cipher is first matched to FIPS vectors and then supplies the
 * expected output for keys and blocks from a seeded generator. Small helpers turn bytes into hex
 * text and back, so that a failed comparison prints readably. Refused calls are also checked for
 * leaving their output buffers as they were.
 */
#include "core/crc_lib.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/des_cipher.h"
#include "platform/plat.h"
#include "tests/support/app_dir.h"

namespace {

using bytes_t = std::vector<unsigned char>;

// Writes the high half of a byte first, so 0x5A becomes "5a". The digits are lower case, and
// expected strings must be too.
std::string hex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Takes two digits at a time, so "1b1a" gives 0x1B and 0x1A. A single digit left at the end is
// dropped, and text that is not hex makes std::stoul throw.
bytes_t unhex(const std::string& s)
{
    bytes_t b;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        b.push_back(static_cast<unsigned char>(std::stoul(s.substr(i, 2), nullptr, 16)));
    }
    return b;
}

// Feeds the data in pieces of the given size, the last one possibly shorter. Empty data skips the
// loop, so the digest is finished straight after init. The chunk must not be 0, or the loop would
// not advance.
std::string md5_hex(const std::string& data, size_t chunk)
{
    md5_ctx_t ctx;
    md5_init(&ctx);
    for (size_t i = 0; i < data.size(); i += chunk) {
        md5_update(&ctx, data.data() + i, std::min(chunk, data.size() - i));
    }
    unsigned char out[16];
    md5_final(out, &ctx);
    return hex(out, 16);
}

// ---------------------------------------------------------------- MD5

TEST(Md5, Rfc1321TestSuiteInAnyChunking)
{
    // MD5 appends one marker byte and an 8-byte length to the data. With 55 bytes this makes
    // exactly one 64-byte block, while 56 bytes spill into a second, which is why both lengths are
    // here.
    const std::pair<std::string, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
        // Fills of 55, 56 and 64 bytes: the pad lengths around the 56-byte edge.
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
    };
    for (const auto& c : suite) {
        SCOPED_TRACE(c.first.size() > 80 ? "a million a" : c.first);
        // The sizes lie around the 64-byte block: 63 leaves it one byte short, 64 fills it, and 65
        // carries one byte over to the next update.
        for (size_t chunk : {size_t(1), size_t(3), size_t(63), size_t(64), size_t(65), size_t(1000000)}) {
            // Small pieces would turn the million-byte row into a very large number of update
            // calls, so it runs only with pieces of 64 bytes or more.
            if (chunk < 64 && c.first.size() > 100000) {
                continue;
            }
            EXPECT_EQ(md5_hex(c.first, chunk), c.second) << "chunk " << chunk;
        }
    }
}

TEST(Md5, ContextIsReusableAfterInit)
{
    md5_ctx_t ctx;
    md5_init(&ctx);
    md5_update(&ctx, "junk", 4);
    unsigned char out[16];
    md5_final(out, &ctx);
    md5_init(&ctx);
    md5_update(&ctx, "abc", 3);
    md5_final(out, &ctx);
    EXPECT_EQ(hex(out, 16), "900150983cd24fb0d6963f7d28e17f72");
    // The digest also stays in the context after md5_final, not only in the caller's buffer.
    EXPECT_EQ(hex(ctx.digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, FileDigests)
{
    vek_test::temp_app_dir dir(false);
    vek_test::write_file(dir.file("empty.bin"), "");
    std::string data;
    for (int i = 0; i < 1025; ++i) {
        data += static_cast<char>(i * 7 + 3);
    }
    vek_test::write_file(dir.file("data.bin"), data);

    unsigned char out[16];
    EXPECT_EQ(file_md5(dir.file("empty.bin"), out), 1);
    EXPECT_EQ(hex(out, 16), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(file_md5(dir.file("data.bin"), out), 1);  // one block of 1024 and one byte
    // The expected digest comes from feeding the same 1025 bytes in one piece, which shows that
    // reading the file in blocks does not change the result.
    EXPECT_EQ(hex(out, 16), md5_hex(data, data.size()));

    unsigned char untouched[16];
    // The pattern makes any write visible: a file that cannot be opened must give -1 and leave all
    // 16 bytes at 0x5A.
    std::memset(untouched, 0x5A, sizeof untouched);
    testing::internal::CaptureStderr();
    EXPECT_EQ(file_md5(dir.file("missing.bin"), untouched), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fopen " + dir.file("missing.bin") + " failed\n");
    EXPECT_EQ(hex(untouched, 16), "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a");
}

// ---------------------------------------------------------------- byte sums

TEST(ByteSum, SumChecksumAndVerify)
{
    // The checksum is the two's complement of the sum: a sum of 0x100 gives 0xFFFFFF00, and the
    // two add up to 0 in 32 bits.
    struct sum_case {
        bytes_t data;
        uint32_t sum;
        uint32_t checksum;
    };
    // The row of seven 0x80 bytes shows that bytes count as unsigned: 7 * 128 = 0x380. In the last
    // row, 16843010 * 255 = 4294967550, which is 254 more than 2^32.
    const sum_case cases[] = {
        {{}, 0, 0},
        {{0xFF, 0x01}, 0x100, 0xFFFFFF00},
        {{'a', 'b', 'c'}, 0x126, 0xFFFFFEDA},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 0x380, 0xFFFFFC80},
        {bytes_t(16843010, 0xFF), 254, 0xFFFFFF02},  // the sum wraps past 2^32
    };
    for (const sum_case& c : cases) {
        SCOPED_TRACE(c.data.size());
        // Starting at 7 shows that the functions overwrite the result and do not add to what is
        // there.
        uint32_t sum = 7;
        uint32_t checksum = 7;
        // The data pointer of an empty vector may be null, and null is refused. The empty row
        // therefore passes a valid pointer with a length of 0.
        const unsigned char* p = c.data.empty() ? reinterpret_cast<const unsigned char*>("") : c.data.data();
        const uint32_t n = static_cast<uint32_t>(c.data.size());
        EXPECT_EQ(crc_lib_sum(&sum, p, n), 1);
        EXPECT_EQ(sum, c.sum);
        EXPECT_EQ(crc_lib_checksum(&checksum, p, n), 1);
        EXPECT_EQ(checksum, c.checksum);
        EXPECT_EQ(static_cast<uint32_t>(sum + checksum), 0u);
        EXPECT_EQ(crc_lib_verify(p, n, c.checksum), 1);
        EXPECT_EQ(crc_lib_verify(p, n, c.checksum + 1), 0);
        // Passing the plain sum in place of the checksum must fail. For the empty data both are 0,
        // so 1 is passed there instead.
        EXPECT_EQ(crc_lib_verify(p, n, c.sum == 0 ? 1 : c.sum), 0);
    }
}

TEST(ByteSum, NullArgumentsAreRefusedAndLogged)
{
    const unsigned char data[2] = {1, 2};
    uint32_t out = 9;
    testing::internal::CaptureStderr();
    EXPECT_EQ(crc_lib_sum(nullptr, data, 2), 0);
    EXPECT_EQ(crc_lib_sum(&out, nullptr, 2), 0);
    EXPECT_EQ(crc_lib_checksum(nullptr, data, 2), 0);
    EXPECT_EQ(crc_lib_checksum(&out, nullptr, 2), 0);
    // With null data, verify answers 0, the same value as for a checksum that does not match.
    // Callers cannot tell the two apart by the result.
    EXPECT_EQ(crc_lib_verify(nullptr, 2, 0), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, 9u);
    EXPECT_NE(log.find("p_sum == NULL!"), std::string::npos) << log;
    EXPECT_NE(log.find("p_src == NULL!"), std::string::npos) << log;
    EXPECT_NE(log.find("ret == false!"), std::string::npos) << log;
}

// ---------------------------------------------------------------- cipher

// A literal reading of the cipher's definition, independent of the library:
// bit strings as arrays of single bits (x1 at index 0) and the FIPS 46
// tables. The upgrade form differs in the byte bit order, the S-box output
// order and the missing final exchange of the halves.
class reference_des {
public:
    // Builds the 16 round keys once, so crypt can run in both directions with them. The form
    // already matters here, because to_bits reads the key bytes in the bit order of the form.
    reference_des(const unsigned char key[8], bool upgrade) : upgrade_(upgrade)
    {
        const bits_t k = to_bits(key);
        std::array<int, 56> cd;
        for (int i = 0; i < 56; ++i) {
            // The tables count bits from 1 as the standard does, hence the - 1 wherever one of
            // them is used as an index.
            cd[i] = k[kPc1[i] - 1];
        }
        for (int round = 0; round < 16; ++round) {
            for (int s = 0; s < kShifts[round]; ++s) {
                // The 56 bits are two separate rings of 28, both turned left by one place. A
                // single rotation over all 56 would mix the halves.
                std::rotate(cd.begin(), cd.begin() + 1, cd.begin() + 28);
                std::rotate(cd.begin() + 28, cd.begin() + 29, cd.end());
            }
            for (int i = 0; i < 48; ++i) {
                subkeys_[round][i] = cd[kPc2[i] - 1];
            }
        }
    }

    // The whole input is turned into bits before the output is written, so both may be the same
    // block. The three-step mode in reference_buffer relies on this.
    void crypt(const unsigned char in[8], unsigned char out[8], bool decipher) const
    {
        const bits_t x = to_bits(in);
        std::array<int, 32> l, r;
        for (int i = 0; i < 32; ++i) {
            l[i] = x[kIp[i] - 1];
            r[i] = x[kIp[i + 32] - 1];
        }
        // With the final exchange of the halves, deciphering is the same loop with the round keys
        // in reverse order. The upgrade form has no exchange, so its deciphering needs the other
        // branch.
        if (!upgrade_ || !decipher) {
            for (int i = 0; i < 16; ++i) {
                const auto fr = f(r, subkeys_[decipher ? 15 - i : i]);
                const auto previous_l = l;
                l = r;
                for (int b = 0; b < 32; ++b) {
                    r[b] = previous_l[b] ^ fr[b];
                }
            }
        } else {
            // Undoes the rounds from the last to the first. A round made the new left from the old
            // right, and the new right from the old left XOR f(old right). So the left half now
            // holds the input of f, and XOR with the right half gives the old left back.
            for (int i = 15; i >= 0; --i) {
                const auto fl = f(l, subkeys_[i]);
                const auto previous_l = l;
                for (int b = 0; b < 32; ++b) {
                    l[b] = fl[b] ^ r[b];
                }
                r = previous_l;
            }
        }
        bits_t pre;
        for (int i = 0; i < 32; ++i) {
            pre[i] = upgrade_ ? l[i] : r[i];  // FIPS 46 exchanges the halves
            pre[i + 32] = upgrade_ ? r[i] : l[i];
        }
        // IP^-1 is the inverse of IP.
        bits_t y;
        // The first permutation moved bit kIp[i] to place i. Writing place i back to bit kIp[i]
        // undoes it without a second table.
        for (int i = 0; i < 64; ++i) {
            y[kIp[i] - 1] = pre[i];
        }
        from_bits(y, out);
    }

private:
    using bits_t = std::array<int, 64>;

    // Spreads 8 bytes over 64 single bits. The byte 0x01 sets index 7 in the FIPS form, where the
    // top bit comes first, but index 0 in the upgrade form.
    bits_t to_bits(const unsigned char b[8]) const
    {
        bits_t x;
        for (int k = 0; k < 8; ++k) {
            for (int j = 0; j < 8; ++j) {
                x[8 * k + j] = upgrade_ ? (b[k] >> j) & 1 : (b[k] >> (7 - j)) & 1;
            }
        }
        return x;
    }

    void from_bits(const bits_t& x, unsigned char b[8]) const
    {
        for (int k = 0; k < 8; ++k) {
            // The bits are ORed in one by one, so whatever the output held before has to be
            // cleared first.
            b[k] = 0;
            for (int j = 0; j < 8; ++j) {
                b[k] |= static_cast<unsigned char>(x[8 * k + j] << (upgrade_ ? j : 7 - j));
            }
        }
    }

    // The round function: 32 bits are widened to 48 by kE, mixed with the round key, reduced to 32
    // again by the eight S-boxes and reordered by kP.
    std::array<int, 32> f(const std::array<int, 32>& r, const std::array<int, 48>& k) const
    {
        std::array<int, 32> s_out;
        for (int box = 0; box < 8; ++box) {
            int g[6];
            for (int b = 0; b < 6; ++b) {
                g[b] = r[kE[6 * box + b] - 1] ^ k[6 * box + b];
            }
            // The outer two bits choose the row and the inner four the column. The bits 1 0 1 1 0
            // 1 give row 3 and column 6, which is 1 in the first box.
            const int v = kS[box][2 * g[0] + g[5]][8 * g[1] + 4 * g[2] + 2 * g[3] + g[4]];
            for (int b = 0; b < 4; ++b) {
                // An S-box value of 1 is laid out as 0 0 0 1 in the FIPS form and as 1 0 0 0 in
                // the upgrade form.
                s_out[4 * box + b] = upgrade_ ? (v >> b) & 1 : (v >> (3 - b)) & 1;
            }
        }
        std::array<int, 32> p;
        for (int i = 0; i < 32; ++i) {
            p[i] = s_out[kP[i] - 1];
        }
        return p;
    }

    // The first 32 entries fill the left half and the last 32 the right half, which is why crypt
    // reads the table at i and at i + 32.
    static constexpr int kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
    // Six entries serve one S-box. Neighbouring groups share two bits, and the first and last
    // groups wrap around through bits 32 and 1.
    static constexpr int kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,
                                   8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
                                   16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
                                   24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
    static constexpr int kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                   2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
    // Multiples of 8 do not occur, so 8 of the 64 key bits have no effect. In the FIPS form that
    // is the lowest bit of each byte, in the upgrade form the highest.
    static constexpr int kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                     10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                     63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                     14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
    static constexpr int kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                                     23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                                     41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                                     44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
    // The shifts add up to 28, a full turn of each half.
    static constexpr int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
    static constexpr int kS[8][4][16] = {
        {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
         {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
         {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
         {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
        {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
         {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
         {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
         {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
        {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
         {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
         {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
         {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
        {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
         {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
         {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
         {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
        {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
         {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
         {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
         {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
        {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
         {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
         {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
         {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
        {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
         {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
         {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
         {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
        {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
         {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
         {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
         {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
    };

    bool upgrade_;
    std::array<int, 48> subkeys_[16];
};

// A small deterministic byte source for keys and blocks.
struct byte_source {
    uint32_t state;
    unsigned char next()
    {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after very few
        // steps.
        return static_cast<unsigned char>(state >> 24);
    }
    bytes_t take(size_t n)
    {
        bytes_t b(n);
        for (auto& x : b) {
            x = next();
        }
        return b;
    }
};

// The key schedule and the block call get the same form, since the form affects the round keys as
// well as the rounds.
std::string library_block(const bytes_t& key, const bytes_t& block, int direction, des_form_t form)
{
    des_key_schedule_t schedule;
    des_set_key(&schedule, key.data(), form);
    unsigned char out[8];
    des_crypt_block(&schedule, block.data(), out, direction, form);
    return hex(out, 8);
}

std::string reference_block(const bytes_t& key, const bytes_t& block, bool decipher, bool upgrade)
{
    unsigned char out[8];
    reference_des(key.data(), upgrade).crypt(block.data(), out, decipher);
    return hex(out, 8);
}

TEST(DesCipher, FipsFormMatchesPublishedVectors)
{
    struct vector_case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const vector_case cases[] = {
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},  // FIPS 81 "Now is t"
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},  // SP 800-17 tables
        {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
        {"0131d9619dc1376e", "5cd54ca83def57da", "7a389d10354bd271"},
        {"1c587f1c13924fef", "305532286d6f295a", "63fac0d034d9f793"},
    };
    for (const vector_case& c : cases) {
        SCOPED_TRACE(c.key);
        const bytes_t key = unhex(c.key);
        EXPECT_EQ(library_block(key, unhex(c.plain), DES_ENCIPHER, DES_FORM_FIPS), c.cipher);
        EXPECT_EQ(library_block(key, unhex(c.cipher), DES_DECIPHER, DES_FORM_FIPS), c.plain);
        // The reference, too, is FIPS 46 in this form.
        EXPECT_EQ(reference_block(key, unhex(c.plain), false, false), c.cipher);
    }

    // Rivest's test: 16 alternating encipherings and decipherings, each with
    // the previous result as key and block, touch most S-box entries.
    bytes_t x = unhex("9474b8e8c73bca7d");
    // Even steps encipher and odd ones decipher. An error in any step changes the key and the
    // block of the next, so comparing the final value is enough.
    for (int i = 0; i < 16; ++i) {
        x = unhex(library_block(x, x, i % 2 == 0 ? DES_ENCIPHER : DES_DECIPHER, DES_FORM_FIPS));
    }
    EXPECT_EQ(hex(x.data(), 8), "1b1a2ddb4c642438");
}

TEST(DesCipher, UpgradeFormFollowsItsDefinition)
{
    byte_source rng{12345};
    for (int i = 0; i < 200; ++i) {
        const bytes_t key = rng.take(8);
        const bytes_t block = rng.take(8);
        const std::string enciphered = reference_block(key, block, false, true);
        EXPECT_EQ(library_block(key, block, DES_ENCIPHER, DES_FORM_UPGRADE), enciphered);
        // Any block can be deciphered, so the raw block is used here too. The direction 5 must
        // give the same result as deciphering in the model.
        EXPECT_EQ(library_block(key, block, 5, DES_FORM_UPGRADE), reference_block(key, block, true, true));
        EXPECT_EQ(library_block(key, unhex(enciphered), DES_DECIPHER, DES_FORM_UPGRADE), hex(block.data(), 8));
        // Not the standard cipher.
        EXPECT_NE(enciphered, library_block(key, block, DES_ENCIPHER, DES_FORM_FIPS));
        // PC-1 leaves out the most significant bit of each key byte.
        bytes_t flipped = key;
        // Over the 200 rounds, i % 8 passes through all eight key bytes.
        flipped[i % 8] ^= 0x80;
        EXPECT_EQ(library_block(flipped, block, DES_ENCIPHER, DES_FORM_UPGRADE), enciphered);
        // This puts the top bit back and flips the lowest one: a key byte 0x3C became 0xBC above
        // and is now 0x3D. That bit is part of the key, so the result must change.
        flipped[i % 8] ^= 0x81;
        EXPECT_NE(library_block(flipped, block, DES_ENCIPHER, DES_FORM_UPGRADE), enciphered);
    }
}

// Enciphers (or deciphers) a buffer of the rounded length in a heap block
// of exactly that size, so a sanitizer sees any access past it.
bytes_t crypt_buffer(const bytes_t& in, size_t len, const bytes_t& key, int direction)
{
    // The cipher works on whole blocks of 8, so a length of 13 takes 16 bytes. The input must hold
    // at least the rounded number of bytes, because all of them are copied.
    const size_t total = des_rounded_length(len);
    std::unique_ptr<unsigned char[]> src(new unsigned char[total]);
    std::unique_ptr<unsigned char[]> dst(new unsigned char[total]);
    std::memcpy(src.get(), in.data(), total);
    EXPECT_EQ(des_crypt_buffer(dst.get(), src.get(), len, key.data(), key.size(), direction, total), 1);
    return bytes_t(dst.get(), dst.get() + total);
}

// The upgrade form over a buffer by the reference: single key, or E1 D2 E1.
bytes_t reference_buffer(const bytes_t& in, const bytes_t& key, bool decipher)
{
    // The zeroed array with the limited copy gives the key rules of the buffer call: short keys
    // are filled with zeros, and bytes past 16 are left out.
    unsigned char key16[16] = {};
    std::memcpy(key16, key.data(), std::min<size_t>(key.size(), 16));
    const reference_des first(key16, true);
    const reference_des second(key16 + 8, true);
    bytes_t out(in.size());
    for (size_t i = 0; i < in.size(); i += 8) {
        unsigned char block[8];
        first.crypt(in.data() + i, block, decipher);
        // Keys of up to 8 bytes use one pass. Longer ones add a middle pass in the opposite
        // direction with the second half of the key, then the first half again.
        if (key.size() > 8) {
            second.crypt(block, block, !decipher);
            first.crypt(block, block, decipher);
        }
        std::memcpy(out.data() + i, block, 8);
    }
    return out;
}

TEST(DesCipher, BufferModesAndLengths)
{
    byte_source rng{777};
    struct buffer_case {
        size_t key_len;
        size_t len;
    };
    // The keys cover one half filled with zeros (1 and 5), one full half (8), a partly filled
    // second half (9 and 12), two full halves (16) and a key that is cut (20).
    const buffer_case cases[] = {
        {1, 1}, {5, 8}, {8, 13}, {8, 64}, {9, 16}, {12, 13}, {16, 24}, {16, 1}, {20, 40},
    };
    for (const buffer_case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key_len) + " length " + std::to_string(c.len));
        const bytes_t key = rng.take(c.key_len);
        // The plain text is drawn at the rounded length, since the bytes past the given length are
        // enciphered too and must come back after deciphering.
        const bytes_t plain = rng.take(des_rounded_length(c.len));
        const bytes_t cipher = crypt_buffer(plain, c.len, key, DES_ENCIPHER);
        EXPECT_EQ(cipher, reference_buffer(plain, key, false));
        EXPECT_EQ(crypt_buffer(cipher, c.len, key, DES_DECIPHER), plain);
        // The direction -1 deciphers as well, just like DES_DECIPHER.
        EXPECT_EQ(crypt_buffer(cipher, c.len, key, -1), plain);
    }
}

TEST(DesCipher, KeyFormsThatGiveTheSameCipher)
{
    byte_source rng{99};
    const bytes_t half = rng.take(8);
    const bytes_t plain = rng.take(32);
    bytes_t doubled = half;
    doubled.insert(doubled.end(), half.begin(), half.end());
    // Equal halves: the middle step undoes the first.
    EXPECT_EQ(crypt_buffer(plain, 32, doubled, DES_ENCIPHER),
              crypt_buffer(plain, 32, half, DES_ENCIPHER));

    // Short keys are zero-filled: 5 bytes as 8, 12 bytes as 16.
    const bytes_t five = rng.take(5);
    bytes_t five_as_eight = five;
    five_as_eight.resize(8, 0);
    EXPECT_EQ(crypt_buffer(plain, 32, five, DES_ENCIPHER),
              crypt_buffer(plain, 32, five_as_eight, DES_ENCIPHER));
    const bytes_t twelve = rng.take(12);
    bytes_t twelve_as_sixteen = twelve;
    twelve_as_sixteen.resize(16, 0);
    EXPECT_EQ(crypt_buffer(plain, 32, twelve, DES_ENCIPHER),
              crypt_buffer(plain, 32, twelve_as_sixteen, DES_ENCIPHER));
    const bytes_t first_eight(twelve.begin(), twelve.begin() + 8);
    // A 12-byte key must not fall back to the single-key mode, which would ignore its last 4
    // bytes.
    EXPECT_NE(crypt_buffer(plain, 32, twelve, DES_ENCIPHER), reference_buffer(plain, first_eight, false));
    // Bytes past 16 are ignored.
    bytes_t long_key = twelve_as_sixteen;
    long_key.push_back(0xEE);
    EXPECT_EQ(crypt_buffer(plain, 32, long_key, DES_ENCIPHER),
              crypt_buffer(plain, 32, twelve_as_sixteen, DES_ENCIPHER));
}

TEST(DesCipher, BlocksAreIndependentAndTheTailIsProcessedAsItStands)
{
    const bytes_t key = unhex("0123456789abcdeffedcba9876543210");
    bytes_t plain = unhex("1111111111111111111111111111111122222222");
    plain.resize(24, 0x77);  // what lies past the 20 given bytes
    const bytes_t cipher = crypt_buffer(plain, 20, key, DES_ENCIPHER);
    ASSERT_EQ(cipher.size(), 24u);
    // The first two blocks of plain text are equal, and so are their results: no block influences
    // the next.
    EXPECT_TRUE(std::equal(cipher.begin(), cipher.begin() + 8, cipher.begin() + 8));
    EXPECT_EQ(cipher, reference_buffer(plain, key, false));

    // In place.
    bytes_t buffer = plain;
    // Source and destination are the same buffer. The length is 20, but the 24 bytes of room are
    // what allows the last block to be completed.
    EXPECT_EQ(des_crypt_buffer(buffer.data(), buffer.data(), 20, key.data(), key.size(),
                               DES_ENCIPHER, 24),
              1);
    EXPECT_EQ(buffer, cipher);
}

TEST(DesCipher, RefusesNullArgumentsZeroLengthAndShortBuffers)
{
    const bytes_t key = unhex("0123456789abcdef");
    unsigned char in[16] = {1, 2, 3};
    unsigned char out[16];
    std::memset(out, 0xAB, sizeof out);
    EXPECT_EQ(des_crypt_buffer(nullptr, in, 8, key.data(), 8, DES_ENCIPHER, 16), 0);
    EXPECT_EQ(des_crypt_buffer(out, nullptr, 8, key.data(), 8, DES_ENCIPHER, 16), 0);
    EXPECT_EQ(des_crypt_buffer(out, in, 8, nullptr, 8, DES_ENCIPHER, 16), 0);
    EXPECT_EQ(des_crypt_buffer(out, in, 0, key.data(), 8, DES_ENCIPHER, 16), 0);
    // 13 bytes are processed as 16: a 13-byte buffer is too short.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[13]);
    std::memset(exact.get(), 0, 13);
    EXPECT_EQ(des_crypt_buffer(exact.get(), exact.get(), 13, key.data(), 8, DES_ENCIPHER, 13), 0);
    // 9 bytes also round up to 16, so 15 bytes of room are refused, while the last call of this
    // test passes with 16.
    EXPECT_EQ(des_crypt_buffer(out, in, 9, key.data(), 8, DES_ENCIPHER, 15), 0);
    EXPECT_EQ(hex(out, 16), "abababababababababababababababab");  // untouched
    EXPECT_EQ(des_crypt_buffer(out, in, 9, key.data(), 8, DES_ENCIPHER, 16), 1);
}

TEST(DesCipher, KeyIsReadFromTheDataPartitionSetting)
{
    vek_test::temp_app_dir dir;  // with the shipped files
    // The application folder is a setting of the whole process. It is reset at the end, so that
    // later tests do not look in the temporary folder once it is gone.
    plat_set_app_dir(dir.path());
    std::vector<unsigned char> key;
    EXPECT_EQ(des_read_upgrade_key(&key), 1);
    EXPECT_EQ(key.size(), 16u);  // the shipped key uses the two-key mode

    struct file_case {
        const char* content;
        int result;
        const char* key;
    };
    // Comment lines, empty lines, blanks around the key and a carriage return are skipped, and
    // digits may be in either case. A key has 1 to 16 bytes on a single line, and anything else
    // gives -13.
    const file_case cases[] = {
        {"0a0B\n", 1, "0a0b"},
        {"# comment\n\n  00112233445566778899aabbccddeeff  \r\n# end\n", 1,
         "00112233445566778899aabbccddeeff"},
        {"01", 1, "01"},
        {"", -13, ""},
        {"# only a comment\n", -13, ""},
        {"abc\n", -13, ""},                // odd number of digits
        {"zz\n", -13, ""},
        {"01 02\n", -13, ""},
        {"0102\n0304\n", -13, ""},         // two key lines
        {"00112233445566778899aabbccddeeff00\n", -13, ""},  // 17 bytes
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.content);
        vek_test::write_file(plat_app_path(des_upgrade_key_file), c.content);
        // A known byte is put in before each read. It must be replaced on success and still be
        // there after a failure, so a bad file does not destroy a key the caller already holds.
        key = {0x42};
        EXPECT_EQ(des_read_upgrade_key(&key), c.result);
        EXPECT_EQ(hex(key.data(), key.size()), c.result == 1 ? c.key : "42");
    }
    std::remove(plat_app_path(des_upgrade_key_file).c_str());
    // A missing file has its own code, -51, which tells it apart from a file with unusable
    // content.
    EXPECT_EQ(des_read_upgrade_key(&key), -51);
    plat_set_app_dir("");
}

}  // namespace
