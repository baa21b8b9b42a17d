// Writes the built-in wave files "<index>_<name>_ram.bin" (16384 samples,
// little-endian int16) into a folder.
//
//   gen_waves <folder>            every built-in wave file
//   gen_waves --named <folder>    only the files shipped in app_files
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cfg/channel/arb/cfg_build_in_wave_gen.h"
#include "drv/wave/drv_wave_gen.h"

namespace {

// The files shipped with the sources; the others are generated when used.
const int kShipped[] = {0, 1, 2, 8, 9, 39, 50};

bool shipped(int index)
{
    for (int i : kShipped) {
        if (i == index) {
            return true;
        }
    }
    return false;
}

bool write_wave(const std::string& path, const std::vector<int16_t>& samples)
{
    std::vector<unsigned char> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        uint16_t v = static_cast<uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    cfg_build_in_wave_gen_install();
    bool named = argc == 3 && std::strcmp(argv[1], "--named") == 0;
    if (argc != 2 && !named) {
        std::fprintf(stderr, "usage: %s [--named] <folder>\n", argv[0]);
        return 2;
    }
    std::string dir = argv[argc - 1];
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    for (const drv_build_in_wave_t& w : drv_build_in_wave_table()) {
        if (named && !shipped(w.index)) {
            continue;
        }
        std::vector<int16_t> samples;
        drv_wave_gen_build_in(w.index, samples);
        if (!write_wave(dir + w.file, samples)) {
            std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), w.file.c_str());
            return 1;
        }
    }
    return 0;
}
