// Writes the simulated LCD's frame buffer as a PNG picture, upright: the
// frame buffer holds XRGB8888 words of a picture turned by 180 degrees.
// Usage: fb_png FRAME_BUFFER OUTPUT.png [WIDTH HEIGHT]  (480 272 by default)
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/fb_picture.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: fb_png FRAME_BUFFER OUTPUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    const int w = argc == 5 ? std::atoi(argv[3]) : 480;
    const int h = argc == 5 ? std::atoi(argv[4]) : 272;
    const std::vector<unsigned char> rgb = fb_picture::upright_rgb(fb_picture::read_file(argv[1]), w, h);
    if (rgb.empty()) {
        std::fprintf(stderr, "fb_png: %s holds no %d x %d picture of 32-bit words\n", argv[1], w, h);
        return 1;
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
