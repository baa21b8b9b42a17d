// The simulated LCD's frame buffer as a picture: the file holds XRGB8888
// words of the picture turned by 180 degrees, as the panel is mounted.
// Shared by the PNG renderer and the panel window.
#pragma once

#include <string>
#include <vector>

namespace fb_picture {

// The file's bytes; empty when it cannot be read.
std::vector<char> read_file(const std::string& path);

// The upright picture of a w x h frame buffer: 3 bytes a pixel (red, green,
// blue), rows from the top. Empty when fb holds fewer than w x h words or
// the size is not positive.
std::vector<unsigned char> upright_rgb(const std::vector<char>& fb, int w, int h);

}  // namespace fb_picture
