#pragma once

// Frame-time statistics shared by the scrolling benchmarks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace benchframes {

// CPU time of the calling thread, in milliseconds.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall time since `start`, in milliseconds.
inline double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Set once a series has measured nothing: the program then fails.
inline bool& measuredNothing()
{
    static bool none = false;
    return none;
}

// Runs the benchmarks named on the command line; the program's exit status:
// 1 when none ran or a series measured nothing, as a run that proves nothing
// must not pass for a good one.
inline int runAndJudge()
{
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ran == 0 || measuredNothing() ? 1 : 0;
}

// Reports "median_<name>" and "worst_<name>" (and "p99_<name>" when asked) of
// the samples, in milliseconds. No samples fail the benchmark (0 reported).
inline void reportSpread(benchmark::State& state, const std::string& name, std::vector<double> samples,
                         bool withP99 = false)
{
    std::sort(samples.begin(), samples.end());
    const bool none = samples.empty();
    if (none) {
        state.SkipWithError(("nothing measured for " + name).c_str());
        measuredNothing() = true;
    }
    state.counters["median_" + name] = none ? 0 : samples[samples.size() / 2];
    if (withP99)
        state.counters["p99_" + name] = none ? 0 : samples[size_t(double(samples.size() - 1) * 0.99)];
    state.counters["worst_" + name] = none ? 0 : samples.back();
}

} // namespace benchframes
