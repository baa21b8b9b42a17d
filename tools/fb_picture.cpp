/*
 * Loads a raw frame buffer dump and turns its 32-bit words into upright RGB bytes, reporting
 * failure as an empty vector.
 */
#include "tools/fb_picture.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fb_picture {

std::vector<char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> upright_rgb(const std::vector<char>& fb, int w, int h) {
    // Dividing the size, rather than multiplying w by h, cannot overflow; 480 x 272 needs 522240
    // bytes.
    if (w <= 0 || h <= 0 || fb.size() / 4 / static_cast<size_t>(w) < static_cast<size_t>(h)) return {};
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t word;
            // Both axes are mirrored: at 480 x 272, pixel (0, 0) comes from word 130559, the last.
            std::memcpy(&word, fb.data() + (static_cast<size_t>(h - 1 - y) * w + (w - 1 - x)) * 4, 4);
            unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>(word >> 16);
            p[1] = static_cast<unsigned char>(word >> 8);
            p[2] = static_cast<unsigned char>(word);
        }
    }
    return rgb;
}

}  // namespace fb_picture
