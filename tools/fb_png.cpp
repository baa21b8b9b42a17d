// Writes the simulated LCD's frame buffer as a PNG picture, upright: the
// frame buffer holds XRGB8888 words of a picture turned by 180 degrees.
// Usage: fb_png FRAME_BUFFER OUTPUT.png [WIDTH HEIGHT]  (480 272 by default)
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: fb_png FRAME_BUFFER OUTPUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    const int w = argc == 5 ? std::atoi(argv[3]) : 480;
    const int h = argc == 5 ? std::atoi(argv[4]) : 272;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> fb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (w <= 0 || h <= 0 || fb.size() < static_cast<size_t>(w) * h * 4) {
        std::fprintf(stderr, "fb_png: %s holds no %d x %d picture of 32-bit words\n", argv[1], w, h);
        return 1;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t word;
            std::memcpy(&word, fb.data() + (static_cast<size_t>(h - 1 - y) * w + (w - 1 - x)) * 4, 4);
            unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>(word >> 16);
            p[1] = static_cast<unsigned char>(word >> 8);
            p[2] = static_cast<unsigned char>(word);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, argv[2], 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "fb_png: %s\n", image.message);
        return 1;
    }
    return 0;
}
