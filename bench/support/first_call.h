// First calls, each in a fresh process: the benchmark runs itself again as
// `PROGRAM --first-call NAME FOLDER` for every pass, and the child makes its
// setting from the files the parent made in FOLDER, times one call of the
// workload NAME and hands back its seconds. A process's first call pays what
// repeated calls in one process do not: pages of memory never touched
// before, code and data read in for the first time, a C library heap that has
// not grown yet.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "ratio_report.h"

namespace tarvex::bench {

// The folder this run's files go in: in the parent a scratch folder of its
// own, made on the first call and removed when the program ends; in a
// first-call child the parent's, given on its command line.
const std::string& runFolder();

// True in a child started for a first call: the files in runFolder() are
// made already and hold what the parent wrote there.
bool firstCallChild();

// The workload a child was started for, taken from its command line (which
// also names runFolder()); null when the program was not started as one.
const char* firstCallOf(int argc, char** argv);

// In a child: hands its outcome to the parent and gives the exit status.
int reportFirstCall(double seconds, bool right);

// In a child: prepares (when `prepare` is given), times one run of the
// workload named and its check, and reports it; a name no workload has is
// a wrong result.
int runFirstCall(const char* name, std::span<const Workload> workloads, void (*prepare)() = nullptr);

// In the parent: starts a child for each of `names`, `passes` times, the
// names in turn and one further along each pass, so that none always
// follows the same other. Prints the fastest, median and slowest seconds of
// each; a child that fails or reports a wrong result is noted wrong. Gives
// the median speeds by "NAME first call", for printRatios.
std::map<std::string, Speed> timeFirstCalls(std::span<const char* const> names, int passes);

// The passes of timeFirstCalls: 5, or 1 in a run once.
int firstCallPasses();

}  // namespace tarvex::bench
