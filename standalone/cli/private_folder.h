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

}  // namespace tarvex::standalone
