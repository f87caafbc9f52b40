// A folder of the program's own for the moment a command needs a real file
// where the user gave a standard stream: made new, under the system's folder
// for temporary files, open to its owner alone, and removed with what it
// holds when it goes.
#pragma once

#include <string>

namespace tarvex::standalone {

class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes the folder; false with the reason when none can be made.
    bool make(std::string& reason);
    // The full path of a file of that name in the folder.
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

// A file operand that a call of the library reads or writes: the operand as
// it stands, or for "-" a private file that holds standard input before the
// call (read) or is copied to standard output after it (written).
class FileOperand {
public:
    enum class Use { read, written };
    // False, with "COMMAND: " and the reason on standard error, when "-"
    // cannot be given its private file.
    bool prepare(const std::string& operand, Use use, const char* command);
    // The path the library is to read or write.
    const std::string& path() const { return path_; }
    // How messages name the file: empty for the operand's own path.
    std::string shown() const;
    // After a call that wrote a "-": the private file to standard output.
    // False, with "COMMAND: cannot write standard output" or the reason on
    // standard error, when that fails.
    bool finish(const char* command);

private:
    PrivateFolder folder_;
    std::string path_;
    bool stream_ = false;
    Use use_ = Use::read;
};

}  // namespace tarvex::standalone
