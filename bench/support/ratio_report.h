// Benchmarks that measure a method beside its limit print, after the usual
// report, how the pairs compare within the same run.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>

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

}  // namespace tarvex::bench
