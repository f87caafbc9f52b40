// The program's own environment: everything of the commands that speaks to
// the OS, apart from the files they name.
#pragma once

#include <csignal>
#include <string>

namespace tarvex::standalone::environment {

// Byte-exact standard streams, so that output is the same on every build.
void useBinaryStreams();

// A write past a file-size limit then fails with a code the script sees,
// instead of the signal ending the program with the file half written.
void ignoreFileSizeSignal();

// The library built beside this program; without one there (an installed
// tree), its bare name, which the loader finds along the program's run path.
std::string defaultXtraPath(const char* argv0);

// Points the library's application-data folder at `folder`. False with a
// message when that cannot be done.
bool setAppDataFolder(const std::string& folder, std::string& message);

bool standardInputIsTerminal();

// From now on Ctrl-C no longer ends the program: it sets the flag that
// interruptFlag() points at, and a read of standard input it breaks returns.
void catchInterrupts();
volatile std::sig_atomic_t* interruptFlag();

// The per-user data folder on POSIX systems, by the rule the library's OS
// layer follows; empty when there is none, and on Win32.
std::string userDataFolder();

// Where the interactive history is kept: tarvex/history in the user's data
// folder; empty when there is no such folder.
std::string historyPath();

}  // namespace tarvex::standalone::environment
