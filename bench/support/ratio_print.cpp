// The closing ratio lines and the small timing loop; apart from the Google
// Benchmark runner so that a program timing its workloads itself (the win32
// build) can use them too.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "ratio_report.h"

namespace tarvex::bench {

void printRatios(std::span<const Ratio> ratios, const std::function<bool(const char* name, Speed&)>& speedOf) {
    std::printf("\nSpeed as a multiple of the baseline, from this run:\n");
    for (const Ratio& ratio : ratios) {
        Speed ours, baseline;
        if (!speedOf(ratio.ours, ours) || !speedOf(ratio.baseline, baseline)) continue;
        // Both sides use the same unit: if either run counts no bytes, both fall back to passes
        // per second.
        const bool bytes = ours.bytesPerSecond > 0 && baseline.bytesPerSecond > 0;
        const double top = bytes ? ours.bytesPerSecond : ours.passesPerSecond;
        const double bottom = bytes ? baseline.bytesPerSecond : baseline.passesPerSecond;
        // A baseline without a speed would divide by zero, so its line is left out.
        if (bottom <= 0) continue;
        const double value = top / bottom;
        std::printf("%-52s %8.2fx", ratio.what, value);
        // The goal is tested on the unrounded ratio: 0.699 against 0.7 prints as 0.70x and still
        // counts as not met.
        if (ratio.goal > 0)
            std::printf("  (goal at least %.1fx: %s)", ratio.goal, value >= ratio.goal ? "met" : "NOT MET");
        std::printf("\n");
    }
}

void printRatios(std::span<const Ratio> ratios, const std::map<std::string, Speed>& speeds) {
    printRatios(ratios, [&](const char* name, Speed& speed) {
        const auto found = speeds.find(name);
        if (found == speeds.end() || found->second.passesPerSecond <= 0) return false;
        speed = found->second;
        return true;
    });
}

std::map<std::string, Speed> timeEachForASecond(std::span<const Workload> workloads, const char* filter) {
    std::map<std::string, Speed> speeds;
    for (const Workload& w : workloads) {
        if (filter && !std::strstr(w.name, filter)) continue;
        using clock = std::chrono::steady_clock;
        const auto begin = clock::now();
        int passes = 0;
        bool ok = true;
        // The clock is read after a pass, so even a workload slower than a second runs once.
        do {
            // The run comes first in the condition, so a wrong result does not stop later passes
            // from doing their work, and one failure marks the whole line.
            ok = w.run() && ok;
            ++passes;
        } while (clock::now() - begin < std::chrono::seconds(1));
        // Four passes in 1.2 seconds give a mean of 0.3, printed as 300.000 ms and stored as about
        // 3.33 passes per second.
        const double mean = std::chrono::duration<double>(clock::now() - begin).count() / passes;
        if (mean > 0) speeds[w.name] = Speed{static_cast<double>(w.bytes) / mean, 1 / mean};
        std::printf("%-24s %12.3f ms  %4d passes%s\n", w.name, mean * 1e3, passes, ok ? "" : "  WRONG RESULT");
    }
    return speeds;
}

}  // namespace tarvex::bench
