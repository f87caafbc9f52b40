// The closing ratio lines and the small timing loop; apart from the Google
// Benchmark runner so that a program timing its workloads itself (the win32
// build) can use them too.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ratio_report.h"

namespace tarvex::bench {

namespace {

// The tally of the run: the verdicts of its goals and its wrong results.
struct Tally {
    int met = 0;
    int missed = 0;
    std::vector<std::string> wrong;
};

// Built on first use and shared by noteWrong, noteGoal and finish, so the verdicts of several
// reports in one run add up to a single closing line.
Tally& tally() {
    static Tally t;
    return t;
}

}  // namespace

// Unset, empty or exactly "0" means a measured run; any other value, even "00", asks for a run
// once.
bool runOnce() {
    const char* once = std::getenv("TARVEX_BENCH_ONCE");
    return once && once[0] && std::strcmp(once, "0") != 0;
}

uint64_t sized(uint64_t full, uint64_t tiny) { return runOnce() ? tiny : full; }

void noteWrong(const std::string& what) {
    std::printf("WRONG RESULT: %s\n", what.c_str());
    tally().wrong.push_back(what);
}

void noteGoal(bool met) { ++(met ? tally().met : tally().missed); }

int finish() {
    const Tally& t = tally();
    if (runOnce())
        std::printf("goals: not judged (run once on a tiny input, for the results)");
    else
        std::printf("goals: %d met, %d missed", t.met, t.missed);
    if (!t.wrong.empty()) {
        std::printf("; WRONG RESULTS:");
        for (const std::string& w : t.wrong) std::printf(" %s", w.c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
    return t.wrong.empty() ? 0 : 1;
}

void printRatios(std::span<const Ratio> ratios, const std::function<bool(const char* name, Speed&)>& speedOf) {
    if (runOnce()) return;
    std::printf("\nSpeed as a multiple of the baseline, from this run:\n");
    for (const Ratio& ratio : ratios) {
        Speed ours, baseline;
        // A pair with either speed missing, say because a filter left one out, gets no line, and
        // its goal counts as neither met nor missed.
        if (!speedOf(ratio.ours, ours) || !speedOf(ratio.baseline, baseline)) continue;
        // The two units are not mixed in one ratio: if one side has no byte rate, both fall back
        // to passes.
        const bool bytes = ours.bytesPerSecond > 0 && baseline.bytesPerSecond > 0;
        const double top = bytes ? ours.bytesPerSecond : ours.passesPerSecond;
        const double bottom = bytes ? baseline.bytesPerSecond : baseline.passesPerSecond;
        if (bottom <= 0) continue;
        const double value = top / bottom;
        std::printf("%-64s %8.2fx", ratio.what, value);
        // The verdict takes the unrounded value: 0.696 prints as 0.70x and still misses a goal of
        // 0.7.
        if (ratio.goal > 0) {
            std::printf("  (goal at least %.1fx: %s)", ratio.goal, value >= ratio.goal ? "met" : "NOT MET");
            noteGoal(value >= ratio.goal);
        }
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
        // The clock is checked after a pass, so even a slow workload runs once: passes of 0.4 s
        // stop after the third, at 1.2 s, and the mean divides by 3.
        do {
            // The call stands left of && so that passes go on running after a wrong one.
            ok = w.run() && ok;
            ++passes;
        } while (!runOnce() && clock::now() - begin < std::chrono::seconds(1));
        const double mean = std::chrono::duration<double>(clock::now() - begin).count() / passes;
        if (w.check && !w.check(static_cast<uint64_t>(passes))) ok = false;
        // A mean of 0, when the clock did not advance, would divide by zero; that workload gets no
        // speed but is not noted wrong.
        if (mean > 0 && ok) speeds[w.name] = Speed{static_cast<double>(w.bytes) / mean, 1 / mean};
        std::printf("%-24s %12.3f ms  %4d passes\n", w.name, mean * 1e3, passes);
        if (!ok) noteWrong(w.name);
    }
    return speeds;
}

}  // namespace tarvex::bench
