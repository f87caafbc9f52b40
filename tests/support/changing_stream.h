// A stream over bytes that change, or stop reading, part way: for readers
// that read a file twice or a window at a time, to see what they make of a
// file changed between two reads, or of a read that fails.
#pragma once

#include <algorithm>
#include <ios>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>

namespace tarvex::testing {

// Serves `first` until the stream goes back to its start for the second
// time, then `later`. A read of `first` at `firstFailsAt` or beyond, or of
// `later` at `laterFailsAt` or beyond, fails as a device error would (the
// stream goes bad).
class ChangingBytes final : public std::streambuf {
public:
    static constexpr size_t never = std::string::npos;

    ChangingBytes(std::string first, std::string later, size_t firstFailsAt = never, size_t laterFailsAt = never)
        : first_(std::move(first)), later_(std::move(later)), firstFailsAt_(firstFailsAt), laterFailsAt_(laterFailsAt) {
        place(0);
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode) override {
        const off_type size = static_cast<off_type>(bytes().size());
        off_type at = offset;
        if (way == std::ios_base::cur) at += gptr() - eback();
        if (way == std::ios_base::end) at += size;
        if (at < 0 || at > size) return pos_type(off_type(-1));
        if (way == std::ios_base::beg && offset == 0 && ++rewinds_ == 2) changed_ = true;
        place(static_cast<size_t>(at));
        return pos_type(at);
    }
    pos_type seekpos(pos_type at, std::ios_base::openmode which) override {
        return seekoff(off_type(at), std::ios_base::beg, which);
    }
    int_type underflow() override {
        if (egptr() - eback() < static_cast<off_type>(bytes().size())) throw std::runtime_error("the device failed");
        return traits_type::eof();
    }

private:
    std::string& bytes() { return changed_ ? later_ : first_; }

    // Serves the bytes from `at` up to where they fail or end.
    void place(size_t at) {
        std::string& bytes = this->bytes();
        const size_t failsAt = changed_ ? laterFailsAt_ : firstFailsAt_;
        char* data = bytes.data();
        setg(data, data + at, data + std::max(at, std::min(failsAt, bytes.size())));
    }

    std::string first_, later_;
    size_t firstFailsAt_, laterFailsAt_;
    int rewinds_ = 0;
    bool changed_ = false;
};

}  // namespace tarvex::testing
