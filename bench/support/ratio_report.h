// Benchmarks that measure a method beside its limit print, after the usual
// report, how the pairs compare within the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>

// TARVEX_GOOGLE_BENCHMARK: the build has Google Benchmark. Without it (the
// win32 build) a benchmark that times its workloads with its own loop is
// built, and one that cannot is left out.
#if __has_include(<benchmark/benchmark.h>) && !defined(TARVEX_BENCH_OWN_LOOP)
#include <benchmark/benchmark.h>
#define TARVEX_GOOGLE_BENCHMARK 1
#endif

namespace tarvex::bench {

// One line of the closing report: how many times as fast `ours` ran as
// `baseline`, named as Google Benchmark names the runs ("BM_Read/1048576",
// "BM_Write/real_time") or by the bare function name.
struct Ratio {
    const char* what;
    const char* ours;
    const char* baseline;
    double goal = 0;  // the least ratio wanted; 0 when there is none
};

struct Speed {
    double bytesPerSecond = 0;  // 0 when the run counts no bytes
    double passesPerSecond = 0;
};

// Prints every ratio whose two runs `speedOf` knows: in bytes per second where
// both runs count bytes, otherwise in passes per second.
void printRatios(std::span<const Ratio> ratios, const std::function<bool(const char* name, Speed&)>& speedOf);

// Runs the benchmarks the command line selects with the console report, then
// prints the ratios. Returns the exit status.
int runWithRatios(int argc, char** argv, std::span<const Ratio> ratios);
inline int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
    return runWithRatios(argc, argv, std::span<const Ratio>(ratios.begin(), ratios.size()));
}

// One timed piece of a benchmark: `run` does a pass and says whether its
// result was right; `bytes` is what a pass processes.
struct Workload {
    const char* name;
    bool (*run)();
    uint64_t bytes;
};

// Registers each workload with Google Benchmark, in milliseconds of real
// time and bytes per second; `prepare` runs before each benchmark's passes,
// outside the timing. Native builds only.
void registerWorkloads(std::span<const Workload> workloads, void (*prepare)());

// The small loop of a program that times itself: each workload whose name
// holds `filter` (every one when it is null) runs over and over for about a
// second, and the mean time of a pass is printed in milliseconds. Gives the
// speeds by name, for printRatios.
std::map<std::string, Speed> timeEachForASecond(std::span<const Workload> workloads, const char* filter);

// printRatios over speeds the program measured itself.
void printRatios(std::span<const Ratio> ratios, const std::map<std::string, Speed>& speeds);

}  // namespace tarvex::bench
