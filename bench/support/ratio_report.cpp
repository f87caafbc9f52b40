/*
 * Hands workloads to Google Benchmark and picks up their speeds on the way to the console, so that
 * pairs can be compared once the runs are over. A workload's false becomes an error on the
 * benchmark's state, which the reporter passes to noteWrong instead of storing a speed.
 * Registration has to come before runWithRatios, which runs what is registered by then.
 */
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tarvex::bench {
namespace {

// The console report, keeping each run's speeds for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    // Plain text: the report is mostly read from logs and pipes.
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A wrong result counts in no ratio.
            if (run.error_occurred) {
                noteWrong(run.benchmark_name() + " (" + run.error_message + ")");
                continue;
            }
            // Leaves out the aggregates (mean, median) that repetitions add, and keeps the
            // division below from a zero time.
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0 || run.real_accumulated_time <= 0) continue;
            Speed speed;
            // Seconds of the whole run, whatever unit the console shows.
            speed.passesPerSecond = static_cast<double>(run.iterations) / run.real_accumulated_time;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end()) speed.bytesPerSecond = rate->second.value;
            speeds_[run.benchmark_name()] = speed;
            // UseRealTime makes the full name "ReadFile/real_time", so a ratio asking for
            // "ReadFile" is found by this entry. With several arguments the first run keeps the
            // bare name.
            speeds_.try_emplace(run.run_name.function_name, speed);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool find(const char* name, Speed& speed) const {
        const auto found = speeds_.find(name);
        if (found == speeds_.end()) return false;
        speed = found->second;
        return true;
    }

private:
    std::map<std::string, Speed> speeds_;
};

}  // namespace

void registerWorkloads(std::span<const Workload> workloads, void (*prepare)()) {
    // The workloads must outlive the run, since each benchmark keeps a pointer to its element.
    for (const Workload& w : workloads)
        benchmark::RegisterBenchmark(
            w.name,
            [prepare](benchmark::State& state, const Workload* workload) {
                // The library may call this function several times while it settles the number of
                // iterations, so prepare must bear repeating.
                prepare();
                for (auto _ : state)
                    if (!workload->run()) state.SkipWithError("wrong result");
                if (workload->check && !workload->check(static_cast<uint64_t>(state.iterations())))
                    state.SkipWithError("wrong result left");
                state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                        static_cast<int64_t>(workload->bytes));
            },
            &w)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

int runWithRatios(int argc, char** argv, std::span<const Ratio> ratios) {
    // A run once: one pass of each, the least time Google Benchmark accepts.
    std::vector<char*> arguments(argv, argv + argc);
    char once[] = "--benchmark_min_time=1e-9";
    // Placed right after the program's name, so that a minimum time given on the command line is
    // parsed later and wins.
    if (runOnce()) arguments.insert(arguments.begin() + 1, once);
    argc = static_cast<int>(arguments.size());
    // Added after argc is taken, so the closing null that argv needs is not counted as an
    // argument.
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(ratios, [&](const char* name, Speed& speed) { return reporter.find(name, speed); });
    return 0;
}

}  // namespace tarvex::bench
