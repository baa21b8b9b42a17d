/*
 * Computes MD5 digests and a negated byte sum over memory. A digest runs through one context: init
 * sets the start state, update gathers input into 64-byte blocks and compresses each full one, and
 * final pads through update itself before writing the state out. The file digest drives these same
 * three calls over blocks read from disk. The checksum functions build on one another, from sum to
 * negation to comparison, and keep no state.
 */
#include "core/crc_lib.h"

#include <cstdio>
#include <cstring>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/result.h"

namespace {

// n must be 1 to 31, since a shift by 32 is undefined; the MD5 steps use 4 to 23.
inline uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Built byte by byte, so p needs no alignment and the host's byte order does not matter.
inline uint32_t load_le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void store_le32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Expands to two statements, so it cannot be the body of an unbraced if or loop. The calls rotate
// the order of a, b, c and d instead of moving values between variables.
#define MD5_STEP(f, a, b, c, d, x, s, t) \
    (a) += f((b), (c), (d)) + (x) + (t); \
    (a) = rotl((a), (s)) + (b)

// A bitwise choice: where x has a 1 the result takes y's bit, elsewhere z's. md5_g makes the same
// choice with z as the selector.
inline uint32_t md5_f(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t md5_g(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t md5_h(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t md5_i(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// The compression step of RFC 1321 over one 64-byte block.
void md5_transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = load_le32(block + 4 * i);
    }
    // The rounds work on copies because the incoming state is added back at the end.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    MD5_STEP(md5_f, a, b, c, d, x[0], 7, 0xd76aa478);
    MD5_STEP(md5_f, d, a, b, c, x[1], 12, 0xe8c7b756);
    MD5_STEP(md5_f, c, d, a, b, x[2], 17, 0x242070db);
    MD5_STEP(md5_f, b, c, d, a, x[3], 22, 0xc1bdceee);
    MD5_STEP(md5_f, a, b, c, d, x[4], 7, 0xf57c0faf);
    MD5_STEP(md5_f, d, a, b, c, x[5], 12, 0x4787c62a);
    MD5_STEP(md5_f, c, d, a, b, x[6], 17, 0xa8304613);
    MD5_STEP(md5_f, b, c, d, a, x[7], 22, 0xfd469501);
    MD5_STEP(md5_f, a, b, c, d, x[8], 7, 0x698098d8);
    MD5_STEP(md5_f, d, a, b, c, x[9], 12, 0x8b44f7af);
    MD5_STEP(md5_f, c, d, a, b, x[10], 17, 0xffff5bb1);
    MD5_STEP(md5_f, b, c, d, a, x[11], 22, 0x895cd7be);
    MD5_STEP(md5_f, a, b, c, d, x[12], 7, 0x6b901122);
    MD5_STEP(md5_f, d, a, b, c, x[13], 12, 0xfd987193);
    MD5_STEP(md5_f, c, d, a, b, x[14], 17, 0xa679438e);
    MD5_STEP(md5_f, b, c, d, a, x[15], 22, 0x49b40821);

    // The second round takes the words in steps of 5 from 1, modulo 16: 1, 6, 11, 0 and so on.
    MD5_STEP(md5_g, a, b, c, d, x[1], 5, 0xf61e2562);
    MD5_STEP(md5_g, d, a, b, c, x[6], 9, 0xc040b340);
    MD5_STEP(md5_g, c, d, a, b, x[11], 14, 0x265e5a51);
    MD5_STEP(md5_g, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    MD5_STEP(md5_g, a, b, c, d, x[5], 5, 0xd62f105d);
    MD5_STEP(md5_g, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(md5_g, c, d, a, b, x[15], 14, 0xd8a1e681);
    MD5_STEP(md5_g, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    MD5_STEP(md5_g, a, b, c, d, x[9], 5, 0x21e1cde6);
    MD5_STEP(md5_g, d, a, b, c, x[14], 9, 0xc33707d6);
    MD5_STEP(md5_g, c, d, a, b, x[3], 14, 0xf4d50d87);
    MD5_STEP(md5_g, b, c, d, a, x[8], 20, 0x455a14ed);
    MD5_STEP(md5_g, a, b, c, d, x[13], 5, 0xa9e3e905);
    MD5_STEP(md5_g, d, a, b, c, x[2], 9, 0xfcefa3f8);
    MD5_STEP(md5_g, c, d, a, b, x[7], 14, 0x676f02d9);
    MD5_STEP(md5_g, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Here the words go in steps of 3 from 5: 5, 8, 11, 14, 1.
    MD5_STEP(md5_h, a, b, c, d, x[5], 4, 0xfffa3942);
    MD5_STEP(md5_h, d, a, b, c, x[8], 11, 0x8771f681);
    MD5_STEP(md5_h, c, d, a, b, x[11], 16, 0x6d9d6122);
    MD5_STEP(md5_h, b, c, d, a, x[14], 23, 0xfde5380c);
    MD5_STEP(md5_h, a, b, c, d, x[1], 4, 0xa4beea44);
    MD5_STEP(md5_h, d, a, b, c, x[4], 11, 0x4bdecfa9);
    MD5_STEP(md5_h, c, d, a, b, x[7], 16, 0xf6bb4b60);
    MD5_STEP(md5_h, b, c, d, a, x[10], 23, 0xbebfbc70);
    MD5_STEP(md5_h, a, b, c, d, x[13], 4, 0x289b7ec6);
    MD5_STEP(md5_h, d, a, b, c, x[0], 11, 0xeaa127fa);
    MD5_STEP(md5_h, c, d, a, b, x[3], 16, 0xd4ef3085);
    MD5_STEP(md5_h, b, c, d, a, x[6], 23, 0x04881d05);
    MD5_STEP(md5_h, a, b, c, d, x[9], 4, 0xd9d4d039);
    MD5_STEP(md5_h, d, a, b, c, x[12], 11, 0xe6db99e5);
    MD5_STEP(md5_h, c, d, a, b, x[15], 16, 0x1fa27cf8);
    MD5_STEP(md5_h, b, c, d, a, x[2], 23, 0xc4ac5665);

    // The last round steps by 7 from 0: 0, 7, 14, 5, 12.
    MD5_STEP(md5_i, a, b, c, d, x[0], 6, 0xf4292244);
    MD5_STEP(md5_i, d, a, b, c, x[7], 10, 0x432aff97);
    MD5_STEP(md5_i, c, d, a, b, x[14], 15, 0xab9423a7);
    MD5_STEP(md5_i, b, c, d, a, x[5], 21, 0xfc93a039);
    MD5_STEP(md5_i, a, b, c, d, x[12], 6, 0x655b59c3);
    MD5_STEP(md5_i, d, a, b, c, x[3], 10, 0x8f0ccc92);
    MD5_STEP(md5_i, c, d, a, b, x[10], 15, 0xffeff47d);
    MD5_STEP(md5_i, b, c, d, a, x[1], 21, 0x85845dd1);
    MD5_STEP(md5_i, a, b, c, d, x[8], 6, 0x6fa87e4f);
    MD5_STEP(md5_i, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    MD5_STEP(md5_i, c, d, a, b, x[6], 15, 0xa3014314);
    MD5_STEP(md5_i, b, c, d, a, x[13], 21, 0x4e0811a1);
    MD5_STEP(md5_i, a, b, c, d, x[4], 6, 0xf7537e82);
    MD5_STEP(md5_i, d, a, b, c, x[11], 10, 0xbd3af235);
    MD5_STEP(md5_i, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    MD5_STEP(md5_i, b, c, d, a, x[9], 21, 0xeb86d391);

    // Adding the incoming state chains this block to the earlier ones; without it the rounds could
    // be run backwards.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP

// Unsigned addition can be regrouped, so four partial sums wrap to the same total as one. For len
// 6 the first loop takes bytes 0 to 3 and the tail adds bytes 4 and 5 to s0.
uint32_t byte_sum(const unsigned char* p, uint32_t len)
{
    // Independent partial sums let the compiler keep several adds in flight.
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    uint32_t i = 0;
    for (; i + 4 <= len; i += 4) {
        s0 += p[i];
        s1 += p[i + 1];
        s2 += p[i + 2];
        s3 += p[i + 3];
    }
    for (; i < len; ++i) {
        s0 += p[i];
    }
    return s0 + s1 + s2 + s3;
}

}  // namespace

// Needed before the first update, and again before a context is reused after md5_final.
void md5_init(md5_ctx_t* ctx)
{
    ctx->count[0] = 0;
    ctx->count[1] = 0;
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    std::memset(ctx->buffer, 0, sizeof ctx->buffer);
    std::memset(ctx->digest, 0, sizeof ctx->digest);
}

void md5_update(md5_ctx_t* ctx, const void* data, size_t len)
{
    // Returning here keeps a null data pointer with length 0 away from memcpy.
    if (len == 0) {
        return;
    }
    const unsigned char* in = static_cast<const unsigned char*>(data);
    // The count is in bits, so the buffered byte count follows from it: after 70 bytes it is 560,
    // and 560 >> 3 is 70, which leaves 6.
    size_t fill = (ctx->count[0] >> 3) & 0x3F;

    // 64-bit bit count in two words, carrying into the high word.
    const uint64_t bits = static_cast<uint64_t>(len) << 3;
    const uint32_t low = ctx->count[0] + static_cast<uint32_t>(bits);
    // A new low word smaller than the old one means the addition wrapped, which adds 1 to the high
    // word.
    ctx->count[1] += static_cast<uint32_t>(bits >> 32) + (low < ctx->count[0] ? 1u : 0u);
    ctx->count[0] = low;

    if (fill != 0) {
        const size_t room = 64 - fill;
        // Input that exactly fills the room goes on to the transform, so the buffer is never left
        // full between calls.
        if (len < room) {
            std::memcpy(ctx->buffer + fill, in, len);
            return;
        }
        std::memcpy(ctx->buffer + fill, in, room);
        md5_transform(ctx->state, ctx->buffer);
        in += room;
        len -= room;
    }
    // Whole blocks are compressed straight from the caller's memory; only the tail is copied to
    // the buffer.
    for (; len >= 64; in += 64, len -= 64) {
        md5_transform(ctx->state, in);
    }
    if (len != 0) {
        std::memcpy(ctx->buffer, in, len);
    }
}

void md5_final(unsigned char out[16], md5_ctx_t* ctx)
{
    static const unsigned char kPadding[64] = {0x80};
    unsigned char length[8];
    // The length is saved before padding, because the padding updates advance the count too.
    store_le32(length, ctx->count[0]);
    store_le32(length + 4, ctx->count[1]);

    const size_t fill = (ctx->count[0] >> 3) & 0x3F;
    // Padding ends at byte 56 of a block, leaving 8 for the length, and is at least one byte. A
    // fill of 3 pads 53; a fill of 60 pads 60 and runs into a further block.
    const size_t pad = fill < 56 ? 56 - fill : 120 - fill;
    md5_update(ctx, kPadding, pad);
    // These 8 bytes complete the last block, so the state is final once this returns.
    md5_update(ctx, length, 8);

    for (int i = 0; i < 4; ++i) {
        store_le32(ctx->digest + 4 * i, ctx->state[i]);
    }
    std::memcpy(out, ctx->digest, 16);
}

int file_md5(const std::string& path, unsigned char out[16])
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        console_line_stderr("fopen %s failed\n", path.c_str());
        return -1;
    }
    std::memset(out, 0, 16);
    md5_ctx_t ctx;
    md5_init(&ctx);
    unsigned char block[1024];
    size_t n;
    // A full read is 16 whole blocks, so it is hashed without passing through the context's
    // buffer.
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        md5_update(&ctx, block, n);
    }
    md5_final(out, &ctx);
    std::fclose(f);
    return RESULT_OK;
}

int crc_lib_sum(uint32_t* p_sum, const void* p_src, uint32_t len)
{
    if (p_sum == nullptr) {
        LOG(ERROR) << "p_sum == NULL!";
        return RESULT_FAIL;
    }
    if (p_src == nullptr) {
        LOG(ERROR) << "p_src == NULL!";
        return RESULT_FAIL;
    }
    *p_sum = byte_sum(static_cast<const unsigned char*>(p_src), len);
    return RESULT_OK;
}

// The bytes 1, 2, 3 sum to 6 and give 0xFFFFFFFA. The output is written only on success, as the
// sum goes to a local first.
int crc_lib_checksum(uint32_t* p_sum, const void* p_src, uint32_t len)
{
    uint32_t sum = 0;
    if (p_sum == nullptr) {
        LOG(ERROR) << "p_sum == NULL!";
        return RESULT_FAIL;
    }
    if (crc_lib_sum(&sum, p_src, len) != RESULT_OK) {
        return RESULT_FAIL;
    }
    *p_sum = 0u - sum;
    return RESULT_OK;
}

// A null source returns the same 0 as a mismatch; only the log tells them apart.
int crc_lib_verify(const void* p_src, uint32_t len, uint32_t expected)
{
    uint32_t checksum = 0;
    if (crc_lib_checksum(&checksum, p_src, len) != RESULT_OK) {
        LOG(ERROR) << "ret == false!";
        return RESULT_FAIL;
    }
    return checksum == expected ? RESULT_OK : RESULT_FAIL;
}
