// Lines from standard input: on a terminal with a prompt, line editing and
// a history where the build has a line editor; otherwise plain lines.
#pragma once

#include <string>

namespace tarvex::standalone {

class LineReader {
public:
    // On a terminal, the history is read from `historyFile` (none when empty).
    LineReader(bool terminal, std::string historyFile);
    ~LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, after the prompt on a terminal; false at the end of
    // the input, or when a signal broke the read.
    bool read(const char* prompt, std::string& line);
    // After a signal broke a read, the input can be read on.
    void recover();
    // A whole statement, once read, goes into the history, which is saved
    // at once.
    void remember(const std::string& statement);

private:
    bool terminal_;
    std::string historyFile_;
};

}  // namespace tarvex::standalone
