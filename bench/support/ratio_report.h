// Benchmarks that measure a method beside its limit print, after the usual
// console report, how the pairs compare within the same run.
#pragma once

#include <initializer_list>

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

// Runs the benchmarks the command line selects and prints every ratio whose
// two runs took place. Speed is bytes per second where both runs count bytes,
// otherwise iterations per second of real time. Returns the exit status.
int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios);

}  // namespace tarvex::bench
