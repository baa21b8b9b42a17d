// Measurements in a child process of their own: the time of one run, its
// peak resident size and the count it answers, so a large run neither
// warms nor bloats the next one. Shared by the file-conversion benchmarks.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench_child {

struct result_t {
    double seconds;
    long peak_kib;
    long count;
};

// Runs fn in a child: its time, its peak memory and the count it returns.
template <typename Fn>
result_t in_child(Fn fn)
{
    fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) {
        exit(1);
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        auto t0 = std::chrono::steady_clock::now();
        long count = fn();
        auto t1 = std::chrono::steady_clock::now();
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        result_t r{std::chrono::duration<double>(t1 - t0).count(), ru.ru_maxrss, count};
        if (write(fds[1], &r, sizeof r) != sizeof r) {
            _exit(1);
        }
        _exit(0);
    }
    close(fds[1]);
    result_t r{};
    if (read(fds[0], &r, sizeof r) != sizeof r) {
        r.seconds = -1;
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return r;
}

// The peak of a child that does nothing.
inline long baseline_kib()
{
    return in_child([] { return 0L; }).peak_kib;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench_child
