/*
 * Converts UTF-8 text to GB2312 bytes and single GB2312 codes back to code points, both from the
 * one array gb2312_pairs. The forward direction looks code points up in a map built once from the
 * array; the reverse searches the array itself. Input that cannot be decoded or has no entry
 * becomes '?', so a conversion does not fail.
 */
#include "core/gb2312.h"

#include <algorithm>

namespace {

bool is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

void append_code(std::string& out, const std::map<int, int>& table, int code_point)
{
    const auto it = table.find(code_point);
    if (it == table.end()) {
        out.push_back('?');
        return;
    }
    const uint32_t g = static_cast<uint32_t>(it->second);
    // The size of the value decides how many bytes go out, high byte first: 0xB0A1 gives B0 A1, a
    // value below 0x100 gives one byte.
    if ((g >> 16) != 0) {
        out.push_back(static_cast<char>((g >> 16) & 0xFF));
        out.push_back(static_cast<char>((g >> 8) & 0xFF));
    } else if (((g >> 8) & 0xFF) != 0) {
        out.push_back(static_cast<char>((g >> 8) & 0xFF));
    }
    out.push_back(static_cast<char>(g & 0xFF));
}

}  // namespace

const std::map<int, int>& gb2312_table()
{
    // Tasks still drawing text while the process exits read it: never destroyed.
    static const std::map<int, int>& table = *[] {
        auto* t = new std::map<int, int>;
        gb2312_table_build(*t);
        return t;
    }();
    return table;
}

void gb2312_table_build(std::map<int, int>& table)
{
    for (size_t i = 0; i < GB2312_PAIR_COUNT; ++i) {
        // The hint affects only speed. A code point listed twice keeps its first pair, since
        // emplace_hint does not overwrite.
        table.emplace_hint(table.end(), static_cast<int>(gb2312_pairs[i][0]),
                           static_cast<int>(gb2312_pairs[i][1]));
    }
}

std::string utf8_to_gb2312(const std::map<int, int>& table, const std::string& utf8)
{
    // Indexed by the number of continuation bytes. C1 BF decodes to 1 * 64 + 63 = 127, below 0x80,
    // and is refused.
    static const int kMinimum[4] = {0, 0x80, 0x800, 0x10000};  // below: overlong
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t size = utf8.size();
    std::string out;
    out.reserve(size);

    size_t i = 0;
    while (i < size) {
        const unsigned char c = text[i];
        size_t more;
        int code_point;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            code_point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code_point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code_point = c & 0x07;
        } else {
            // A continuation byte standing alone, or 0xF8..0xFF.
            append_code(out, table, c);
            ++i;
            continue;
        }

        size_t n = 1;
        while (n <= more && i + n < size && is_continuation(text[i + n])) {
            // Each continuation byte adds six bits: E4 B8 AD gives 4, then 4 * 64 + 0x38 = 312,
            // then 312 * 64 + 0x2D = 0x4E2D.
            code_point = code_point * 64 + (text[i + n] & 0x3F);
            ++n;
        }
        if (n <= more) {
            // Cut short by the end of the text or by a byte that cannot
            // continue it; that byte starts the next unit.
            out.push_back('?');
        } else if (code_point < kMinimum[more]) {
            out.push_back('?');  // overlong form
        } else {
            append_code(out, table, code_point);
        }
        // n counts the lead byte and the continuation bytes accepted, so it is at least 1 and the
        // loop moves on. E4 B8 41 gives one '?' and then 'A'.
        i += n;
    }
    return out;
}

int gb2312_to_code_point(int gb)
{
    // The pairs run in ascending GB2312 code.
    const auto* end = gb2312_pairs + GB2312_PAIR_COUNT;
    const auto* it = std::lower_bound(gb2312_pairs, end, static_cast<uint32_t>(gb),
                                      [](const uint32_t(&pair)[2], uint32_t code) { return pair[1] < code; });
    // The end test comes before the dereference. A negative gb turns into a large unsigned code in
    // the search, so it is refused here by its sign.
    return it != end && gb >= 0 && (*it)[1] == static_cast<uint32_t>(gb) ? static_cast<int>((*it)[0]) : -1;
}
