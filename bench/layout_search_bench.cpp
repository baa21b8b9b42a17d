// The layout search of a CSV that holds no wave: a 100 MB file of text
// lines with nine commas each, refused as no wave file, against the floor
// of the same refusal for a file of its first 10 MiB (the first chunk,
// which every conversion searches). The search is bounded, so the large
// file costs little more than its first chunk. Each run is a child process
// of its own. Goal: at most 1.5 times the floor.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_child.h"
#include "cfg/instrument/files/cfg_outside_file_instance.h"
#include "platform/plat.h"

namespace {

// A file of `bytes` bytes of whole text lines without a number.
void generate(const std::string& path, size_t bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        perror(path.c_str());
        exit(1);
    }
    const std::string line = "gh,ij,kl,mn,op,qr,st,uv,wx,yz\n";
    for (size_t n = 0; n + line.size() <= bytes; n += line.size()) {
        fwrite(line.data(), 1, line.size(), f);
    }
    fclose(f);
}

bench_child::result_t convert(const std::string& path, const std::string& out)
{
    return bench_child::in_child([&] {
        cfg_outside_file_instance_t files;
        std::string bin;
        // The search's own lines go to standard output; keep them out of the table.
        fflush(stdout);
        FILE* quiet = freopen("/dev/null", "w", stdout);
        (void)quiet;
        return static_cast<long>(files.convert_file(path, out, bin));
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 3;
    char tmpl[] = "/tmp/layout_search_bench_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    const std::string dir = std::string(tmpl) + "/";
    plat_set_app_dir(dir);
    const std::string out = dir + "out";
    mkdir(out.c_str(), 0755);
    const std::string large = dir + "large.csv";
    const std::string first = dir + "first.csv";
    generate(large, 100000000);
    generate(first, 10485760);
    std::vector<double> figure, floor, ratios;
    for (int r = 0; r < rounds; ++r) {
        // Alternate which goes first, so neither always finds a warmer cache.
        bench_child::result_t a{}, b{};
        if (r % 2 == 0) {
            a = convert(large, out);
            b = convert(first, out);
        } else {
            b = convert(first, out);
            a = convert(large, out);
        }
        if (a.count != -13 || b.count != -13) {
            fprintf(stderr, "the conversions answered %ld and %ld, not -13\n", a.count, b.count);
            return 1;
        }
        figure.push_back(a.seconds * 1e3);
        floor.push_back(b.seconds * 1e3);
        ratios.push_back(a.seconds / b.seconds);
    }
    const double ratio = bench_child::median(ratios);
    printf("non-wave CSV, 100 MB, refused: %.1f ms; floor (its first 10 MiB, refused): %.1f ms; ratio %.2f "
           "(median of %d rounds; goal <= 1.5): %s\n",
           bench_child::median(figure), bench_child::median(floor), ratio, rounds, ratio <= 1.5 ? "met" : "MISSED");
    unlink(large.c_str());
    unlink(first.c_str());
    rmdir(out.c_str());
    rmdir(dir.c_str());
    return 0;
}
