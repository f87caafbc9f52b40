#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tarvex::bench {
namespace {

struct Speed {
    double bytesPerSecond = 0;
    double iterationsPerSecond = 0;
};

// The console report, keeping each run's speeds for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    // Plain text: the report is mostly read from logs and pipes.
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0 || run.real_accumulated_time <= 0) continue;
            Speed speed;
            // Seconds of the whole run, whatever unit the console shows.
            speed.iterationsPerSecond = static_cast<double>(run.iterations) / run.real_accumulated_time;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end()) speed.bytesPerSecond = rate->second.value;
            speeds_[run.benchmark_name()] = speed;
            speeds_.try_emplace(run.run_name.function_name, speed);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    const Speed* find(const char* name) const {
        const auto found = speeds_.find(name);
        return found == speeds_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, Speed> speeds_;
};

}  // namespace

int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool printedHeading = false;
    for (const Ratio& ratio : ratios) {
        const Speed* ours = reporter.find(ratio.ours);
        const Speed* baseline = reporter.find(ratio.baseline);
        if (!ours || !baseline) continue;
        const bool bytes = ours->bytesPerSecond > 0 && baseline->bytesPerSecond > 0;
        const double value = bytes ? ours->bytesPerSecond / baseline->bytesPerSecond
                                   : ours->iterationsPerSecond / baseline->iterationsPerSecond;
        if (!printedHeading) std::printf("\nSpeed as a multiple of the baseline, from this run:\n");
        printedHeading = true;
        std::printf("%-52s %8.2fx", ratio.what, value);
        if (ratio.goal > 0)
            std::printf("  (goal at least %.1fx: %s)", ratio.goal, value >= ratio.goal ? "met" : "NOT MET");
        std::printf("\n");
    }
    return 0;
}

}  // namespace tarvex::bench
