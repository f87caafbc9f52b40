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

// --- A run once on a tiny input, for the results alone (TARVEX_BENCH_ONCE
// set and not 0): every workload runs once, on `tiny` where the measured run
// takes `full`, and no speed is measured or judged.
bool runOnce();
uint64_t sized(uint64_t full, uint64_t tiny);

// --- What a run found. A wrong result ends the run with a failure; a goal
// met or missed is a verdict, printed, never a failure.
// Notes a workload whose result was wrong, by name, and prints so.
void noteWrong(const std::string& what);
// Notes the verdict of a goal printed outside the ratios.
void noteGoal(bool met);
// Prints the run's last line, the goals met and missed (and the wrong
// results, if any); gives the exit status: 1 after a wrong result, else 0.
int finish();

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
// both runs count bytes, otherwise in passes per second; its goal's verdict
// counts for finish(). Nothing in a run once.
void printRatios(std::span<const Ratio> ratios, const std::function<bool(const char* name, Speed&)>& speedOf);

// Runs the benchmarks the command line selects with the console report, then
// prints the ratios; a run that reported an error (a wrong result) counts in
// no ratio and is noted wrong. In a run once each benchmark runs one pass.
// Returns 1 for a command line it cannot take, else 0; finish() gives the
// status of the results.
int runWithRatios(int argc, char** argv, std::span<const Ratio> ratios);
inline int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
    return runWithRatios(argc, argv, std::span<const Ratio>(ratios.begin(), ratios.size()));
}

// One timed piece of a benchmark: `run` does a pass and says whether its
// result was right; `bytes` is what a pass processes. `check`, when there is
// one, looks after the timing at what the passes left (a file they wrote,
// say), given how many ran.
struct Workload {
    const char* name;
    bool (*run)();
    uint64_t bytes;
    bool (*check)(uint64_t passes) = nullptr;
};

// Registers each workload with Google Benchmark, in milliseconds of real
// time and bytes per second; `prepare` runs before each benchmark's passes,
// outside the timing. Native builds only.
void registerWorkloads(std::span<const Workload> workloads, void (*prepare)());

// The small loop of a program that times itself: each workload whose name
// holds `filter` (every one when it is null) runs over and over for about a
// second (once in a run once), and the mean time of a pass is printed in
// milliseconds. A pass that says its result was wrong is noted, and its
// workload gets no speed. Gives the speeds by name, for printRatios.
std::map<std::string, Speed> timeEachForASecond(std::span<const Workload> workloads, const char* filter);

// printRatios over speeds the program measured itself.
void printRatios(std::span<const Ratio> ratios, const std::map<std::string, Speed>& speeds);

}  // namespace tarvex::bench
