// The closing ratio lines; apart from the Google Benchmark runner so that a
// program timing its workloads itself (the win32 build) can use them too.
#include <cstdio>

#include "ratio_report.h"

namespace tarvex::bench {

void printRatios(std::span<const Ratio> ratios, const std::function<bool(const char* name, Speed&)>& speedOf) {
    std::printf("\nSpeed as a multiple of the baseline, from this run:\n");
    for (const Ratio& ratio : ratios) {
        Speed ours, baseline;
        if (!speedOf(ratio.ours, ours) || !speedOf(ratio.baseline, baseline)) continue;
        const bool bytes = ours.bytesPerSecond > 0 && baseline.bytesPerSecond > 0;
        const double top = bytes ? ours.bytesPerSecond : ours.passesPerSecond;
        const double bottom = bytes ? baseline.bytesPerSecond : baseline.passesPerSecond;
        if (bottom <= 0) continue;
        const double value = top / bottom;
        std::printf("%-52s %8.2fx", ratio.what, value);
        if (ratio.goal > 0)
            std::printf("  (goal at least %.1fx: %s)", ratio.goal, value >= ratio.goal ? "met" : "NOT MET");
        std::printf("\n");
    }
}

}  // namespace tarvex::bench
