// Conversion of large CSV and DAT files into ".bin" waves against the floor
// of reading the same file and parsing its value column with a plain loop
// into floats. The files are generated here in a temporary folder: a CSV
// with a key-word header (8 M samples), a DAT of one value per line (8 M
// samples) and a wide CSV without key words whose values sit behind ten
// text columns (1 M samples). Each measurement runs in a child process of
// its own, which also gives the peak memory of the conversion.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_child.h"
#include "cfg/instrument/files/cfg_outside_file_instance.h"
#include "platform/plat.h"

namespace {

using bench_child::in_child;
using bench_child::median;
using bench_child::result_t;

struct source_t {
    const char* name;
    int column;  // separators before the value
    char sep;
    size_t header_lines;
};

// Writes the file in pieces so that this process stays small.
void generate(const std::string& path, const source_t& s, int count)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        perror(path.c_str());
        exit(1);
    }
    if (s.header_lines != 0 && s.column == 1) {
        fputs("frequency,1000\namp,2\noffset,0\nphase,0\nxpos,value\n", f);
    }
    uint32_t r = 12345;
    for (int i = 0; i < count; ++i) {
        r = r * 1103515245u + 12345u;
        int v = static_cast<int>((r >> 8) % 1999) - 999;
        if (s.column == 0) {
            fprintf(f, "%d\n", v);
        } else if (s.column == 1) {
            fprintf(f, "%d,%d\n", i % 10, v / 10);
        } else {
            fprintf(f, "ab,cd,ef,gh,ij,kl,mn,op,qr,st,%d.%03d,%d,1.5,2.5\n", i % 100, i % 1000, v);
        }
    }
    fclose(f);
}

// The floor: read in 10 MiB pieces, find each line's value and parse it.
size_t floor_parse(const std::string& path, const source_t& s)
{
    FILE* f = fopen(path.c_str(), "rb");
    std::vector<float> values;
    values.reserve(8388608);
    std::string buf;
    size_t keep = 0;
    size_t skipped = 0;
    for (;;) {
        buf.erase(0, keep);
        size_t old = buf.size();
        buf.resize(old + 10485760);
        size_t got = fread(&buf[old], 1, 10485760, f);
        buf.resize(old + got);
        const char* p = buf.data();
        const char* end = p + buf.size();
        const char* line = p;
        for (;;) {
            const char* nl = static_cast<const char*>(memchr(line, '\n', end - line));
            if (nl == nullptr) {
                break;
            }
            if (skipped < s.header_lines) {
                ++skipped;
            } else {
                const char* v = line;
                for (int k = 0; k < s.column; ++k) {
                    v = static_cast<const char*>(memchr(v, s.sep, nl - v)) + 1;
                }
                float x = 0;
                std::from_chars(v, nl, x);
                values.push_back(x);
            }
            line = nl + 1;
        }
        keep = line - p;
        if (got == 0) {
            break;
        }
    }
    fclose(f);
    return values.size();
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 5;
    char tmpl[] = "/tmp/outside_file_bench_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    const std::string dir = std::string(tmpl) + "/";
    plat_set_app_dir(dir);
    const source_t sources[] = {
        {"keys.csv", 1, ',', 5},
        {"values.dat", 0, '\n', 0},
        {"wide.csv", 11, ',', 0},
    };
    const int counts[] = {8388608, 8388608, 1048576};
    const long base = bench_child::baseline_kib();
    printf("%-11s %9s %8s %11s %11s %6s %12s\n", "file", "MB", "samples", "convert ms", "floor ms", "ratio",
           "peak MiB");
    for (size_t i = 0; i < 3; ++i) {
        const source_t& s = sources[i];
        const std::string path = dir + s.name;
        generate(path, s, counts[i]);
        FILE* f = fopen(path.c_str(), "rb");
        fseek(f, 0, SEEK_END);
        const double mb = ftell(f) / 1e6;
        fclose(f);
        std::vector<double> conv, flo, ratios;
        long peak = 0;
        long converted = 0;
        long parsed = 0;
        for (int r = 0; r < rounds; ++r) {
            // Alternate which goes first, so neither always finds a warmer cache.
            auto convert = [&] {
                return in_child([&] {
                    cfg_outside_file_instance_t files;
                    std::string bin;
                    // The layout search's own lines go to standard output; keep them out of the table.
                    fflush(stdout);
                    FILE* quiet = freopen("/dev/null", "w", stdout);
                    (void)quiet;
                    int rc = files.convert_file(path, dir + "out", bin);
                    return static_cast<long>(rc);
                });
            };
            auto floor_run = [&] { return in_child([&] { return static_cast<long>(floor_parse(path, s)); }); };
            mkdir((dir + "out").c_str(), 0755);
            result_t c{}, fl{};
            if (r % 2 == 0) {
                c = convert();
                fl = floor_run();
            } else {
                fl = floor_run();
                c = convert();
            }
            conv.push_back(c.seconds * 1e3);
            flo.push_back(fl.seconds * 1e3);
            ratios.push_back(c.seconds / fl.seconds);
            peak = std::max(peak, c.peak_kib - base);
            converted = c.count;
            parsed = fl.count;
        }
        if (converted != 1 || parsed != counts[i]) {
            fprintf(stderr, "%s: conversion answered %ld, the floor parsed %ld values\n", s.name, converted, parsed);
            return 1;
        }
        printf("%-11s %9.1f %8d %11.1f %11.1f %6.2f %12.1f\n", s.name, mb, counts[i], median(conv), median(flo),
               median(ratios), peak / 1024.0);
        unlink(path.c_str());
    }
    printf("ratio: median of the rounds' conversion/floor; peak: the converting process's largest resident "
           "size above an idle child's (%.1f MiB)\n", base / 1024.0);
    std::string out = dir + "out";
    for (const char* n : {"keys.bin", "values.bin", "wide.bin"}) {
        unlink((out + "/" + n).c_str());
    }
    rmdir(out.c_str());
    rmdir(dir.c_str());
    return 0;
}
