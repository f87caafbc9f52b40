// Reading lines, through libedit where the build has it.
#include "cli/line_reader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#if defined(TARVEX_HAVE_LIBEDIT)
#include <editline/readline.h>
#endif

namespace tarvex::standalone {

// Hands out standard input line by line, without the newline, and keeps whole statements as
// history. With libedit on a terminal, readline fetches each line; otherwise std::getline on
// std::cin does. A broken getline leaves std::cin failed, so recover() has to come before the next
// read().
LineReader::LineReader(bool terminal, std::string historyFile)
    : terminal_(terminal), historyFile_(std::move(historyFile)) {
#if defined(TARVEX_HAVE_LIBEDIT)
    if (terminal_ && !historyFile_.empty()) read_history(historyFile_.c_str());
#endif
}

bool LineReader::read(const char* prompt, std::string& line) {
#if defined(TARVEX_HAVE_LIBEDIT)
    if (terminal_) {
        char* got = readline(prompt);
        if (!got) return false;
        line = got;
        std::free(got);
        return true;
    }
#endif
    if (terminal_) {
        std::cout << prompt;
        std::cout.flush();
    }
    return static_cast<bool>(std::getline(std::cin, line));
}

void LineReader::recover() {
    std::cin.clear();
    std::clearerr(stdin);
}

void LineReader::remember(const std::string& statement) {
#if defined(TARVEX_HAVE_LIBEDIT)
    if (!terminal_) return;
    // Only trailing line ends go: "put 1\n" is kept as "put 1", while line breaks inside a
    // statement stay.
    std::string entry = statement;
    while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.pop_back();
    if (entry.empty()) return;
    add_history(entry.c_str());
    if (historyFile_.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(historyFile_).parent_path(), error);
    // Cut to the newest 1000 entries before the write, so that the saved file stays bounded too.
    stifle_history(1000);
    write_history(historyFile_.c_str());
#else
    (void)statement;
#endif
}

}  // namespace tarvex::standalone
