// A list file's bytes read from a stream for the library's record walk.
#include "listtools/list_input.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <new>

namespace tarvex::standalone {
namespace {

// The most one read asks for: a stream counts bytes in a signed size that is
// 32 bits wide on the win32 build.
constexpr uint64_t readPieceBytes = uint64_t{1} << 30;

}  // namespace

std::unique_ptr<BlowfishContext> listCipher(const std::string& key) {
    if (key.empty()) return nullptr;
    auto cipher = std::make_unique<BlowfishContext>();
    cipher->setTextKey(key);
    return cipher;
}

StreamSource::StreamSource(std::istream& in, uint32_t windowBytes)
    : in_(in), capacity_(windowBytes > 0 ? windowBytes : 1) {
    writable_ = true;
    in_.seekg(0, std::ios::end);
    const std::streamoff end = in_ ? std::streamoff(in_.tellg()) : std::streamoff(-1);
    in_.clear();
    seekable_ = end >= 0 && in_.seekg(0, std::ios::beg);
    if (seekable_) {
        total_ = static_cast<uint64_t>(end);
        buffer_.resize(capacity_ + size_t{1});
        window_ = next_ = end_ = buffer_.data();
        return;
    }
    in_.clear();
    for (size_t got = capacity_; got == capacity_;) {
        const size_t held = buffer_.size();
        buffer_.resize(held + capacity_);
        got = static_cast<size_t>(read(buffer_.data() + held, capacity_));
        buffer_.resize(held + got);
    }
    total_ = buffer_.size();
    buffer_.push_back(0);
    window_ = next_ = buffer_.data();
    end_ = window_ + total_;
}

bool StreamSource::rewind() {
    if (failed_) return false;
    windowOffset_ = 0;
    window_ = next_ = buffer_.data();
    if (!seekable_) {
        end_ = window_ + total_;
        return true;
    }
    end_ = window_;
    in_.clear();
    return static_cast<bool>(in_.seekg(0, std::ios::beg));
}

uint64_t StreamSource::read(uint8_t* out, uint64_t count) {
    uint64_t got = 0;
    while (got < count && !failed_) {
        const uint64_t piece = std::min(count - got, readPieceBytes);
        in_.read(reinterpret_cast<char*>(out + got), static_cast<std::streamsize>(piece));
        const auto arrived = static_cast<uint64_t>(in_.gcount());
        got += arrived;
        failed_ = in_.bad();
        if (arrived < piece) break;
    }
    return got;
}

bool StreamSource::refill() {
    windowOffset_ += static_cast<uint64_t>(end_ - window_);
    window_ = next_ = end_ = buffer_.data();
    // A stream held whole has given all it had.
    if (!seekable_) return false;
    end_ += read(buffer_.data(), capacity_);
    return end_ > window_;
}

bool StreamSource::takeBeyond(void* out, uint32_t count) {
    auto* to = static_cast<uint8_t*>(out);
    for (;;) {
        const uint32_t now = std::min(static_cast<uint32_t>(end_ - next_), count);
        if (now > 0) std::memcpy(to, next_, now);
        next_ += now;
        to += now;
        count -= now;
        if (count == 0) return true;
        if (seekable_ && count >= capacity_) {
            // A long text goes straight to its buffer, past the window.
            windowOffset_ += static_cast<uint64_t>(end_ - window_);
            window_ = next_ = end_ = buffer_.data();
            const uint64_t got = read(to, count);
            windowOffset_ += got;
            return got == count;
        }
        if (!refill()) return false;
    }
}

bool StreamSource::skipBeyond(uint32_t count) {
    for (;;) {
        const uint32_t now = std::min(static_cast<uint32_t>(end_ - next_), count);
        next_ += now;
        count -= now;
        if (count == 0) return true;
        if (!refill()) return false;
    }
}

char* TextRoom::get(uint32_t size) {
    if (size_ < size) {
        // The old text is no longer needed: it goes before the new room comes.
        bytes_.reset();
        size_ = 0;
        bytes_.reset(new (std::nothrow) char[size]);
        if (bytes_) size_ = size;
    }
    return bytes_.get();
}

}  // namespace tarvex::standalone
