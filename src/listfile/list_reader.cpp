// The list file readers: the walk over the records, with a visitor that makes
// host values and adds each to its container as it comes.
#include "listfile/list_reader.h"

#include <cstring>
#include <memory>
#include <new>

#include "fileaccess/file_pointer.h"
#include "host/host_adapter.h"
#include "host/result_codes.h"

namespace tarvex {

FileSource::FileSource(FileHandle file, uint32_t capacity) : file_(file) {
    if (capacity < listRecordBytes) capacity = listRecordBytes;
    if (capacity == UINT32_MAX) --capacity;
    block_ = static_cast<uint8_t*>(host::allocateMemory(capacity + 1));
    buffer_ = block_ ? block_ : fallback_;
    capacity_ = block_ ? capacity : static_cast<uint32_t>(sizeof(fallback_) - 1);
    writable_ = true;
    window_ = next_ = end_ = buffer_;
    total_ = remainingLength(file);
}

FileSource::~FileSource() { host::freeMemory(block_); }

void FileSource::passWindow() {
    windowOffset_ += static_cast<uint64_t>(end_ - window_);
    window_ = next_ = end_ = buffer_;
}

bool FileSource::takeBeyond(void* out, uint32_t count) {
    auto* to = static_cast<uint8_t*>(out);
    for (;;) {
        const auto ready = static_cast<uint32_t>(end_ - next_);
        if (ready >= count) {
            if (count > 0) std::memcpy(to, next_, count);
            next_ += count;
            return true;
        }
        if (ready > 0) std::memcpy(to, next_, ready);
        to += ready;
        count -= ready;
        passWindow();
        uint32_t got = 0;
        if (count >= capacity_) {
            // A long text goes straight to its buffer.
            readBytes(file_, to, count, got);
            windowOffset_ += got;
            return got == count;
        }
        readBytes(file_, buffer_, capacity_, got);
        if (got == 0) return false;
        end_ = buffer_ + got;
    }
}

bool FileSource::skipBeyond(uint32_t count) {
    for (;;) {
        const auto ready = static_cast<uint32_t>(end_ - next_);
        if (ready >= count) {
            next_ += count;
            return true;
        }
        count -= ready;
        passWindow();
        uint32_t got = 0;
        readBytes(file_, buffer_, capacity_, got);
        if (got == 0) return false;
        end_ = buffer_ + got;
    }
}

void FileSource::settle() {
    const auto unread = static_cast<uint32_t>(end_ - next_);
    if (unread > 0) seekFrom(file_, -static_cast<int32_t>(unread), "current");
    end_ = next_;
    passWindow();
}

namespace {

// Makes host values from the walk and adds each to the container it belongs
// to. The containers being filled form a stack; the first is the caller's,
// the others hold a reference of the builder's until they are complete.
class HostListBuilder final : public ListVisitor {
public:
    // The outermost container is made into `result`.
    explicit HostListBuilder(ScriptValue& result) : result_(&result) { reserve(); }
    // The entries go into an existing container of type `typeCode`.
    HostListBuilder(ScriptValue& container, int32_t typeCode) {
        if (reserve()) push(container, typeCode);
    }
    ~HostListBuilder() override {
        for (size_t i = 1; i < size_; ++i) host::releaseValue(stack_[i].value);
        host::freeMemory(text_);
    }
    HostListBuilder(const HostListBuilder&) = delete;
    HostListBuilder& operator=(const HostListBuilder&) = delete;

    bool made() const { return made_; }

    bool container(const ListRecord& record, const EntryName* name, uint64_t, int32_t) override {
        if (!stack_) return false;
        // A value the host cannot make or take ends the read (out of memory),
        // rather than leaving a list that lacks it.
        ScriptValue value{};
        const HostStatus status =
            record.typeCode == typePropertyList ? host::newPropertyList(value) : host::newList(value);
        if (status != statusOk) return false;
        if (size_ == 0) {
            // The outermost container: it belongs to the result slot.
            *result_ = value;
            made_ = true;
        } else if (!add(value, name)) {
            host::releaseValue(value);
            return false;
        }
        push(value, record.typeCode);
        return true;
    }

    void endContainer() override {
        --size_;
        if (size_ > 0) host::releaseValue(stack_[size_].value);
    }

    bool element(const ListRecord& record, const EntryName* name, const char* text, uint64_t, int32_t) override {
        if (!stack_) return false;
        ScriptValue value{};
        HostStatus status = statusOk;
        switch (record.typeCode) {
            case typeVoid:
                status = host::voidValue(value);
                break;
            case typeInteger:
                status = host::integerToValue(record.intValue, value);
                break;
            case typeFloat:
                status = host::floatToValue(record.floatValue, value);
                break;
            case typeString:
                status = host::stringToValue(text, value);
                break;
            case typeSymbol:
                status = makeSymbol(text, value);
                break;
            default:
                // A type the format does not know: the entry adds nothing.
                return true;
        }
        if (status != statusOk) return false;
        const bool added = add(value, name);
        host::releaseValue(value);
        return added;
    }

    char* textBuffer(uint32_t size) override {
        if (size > textCapacity_) {
            host::freeMemory(text_);
            textCapacity_ = size < 256 ? 256 : size;
            text_ = static_cast<char*>(host::allocateMemory(textCapacity_));
            if (!text_) textCapacity_ = 0;
        }
        return text_;
    }

private:
    struct Entry {
        ScriptValue value;
        int32_t typeCode;
    };

    bool reserve() {
        stack_.reset(new (std::nothrow) Entry[maxListDepth + 1]);
        return stack_ != nullptr;
    }
    void push(const ScriptValue& value, int32_t typeCode) { stack_[size_++] = Entry{value, typeCode}; }

    static HostStatus makeSymbol(const char* text, ScriptValue& value) {
        Symbol symbol = 0;
        const HostStatus status = host::stringToSymbol(text, symbol);
        return status == statusOk ? host::symbolToValue(symbol, value) : status;
    }

    // Adds to the innermost container; false when the host could not. In a
    // property list the key is a string for a string name and a symbol for
    // every other name type, so an entry whose name was of another kind still
    // gets a valid key.
    bool add(const ScriptValue& value, const EntryName* name) {
        Entry& parent = stack_[size_ - 1];
        if (parent.typeCode != typePropertyList) return host::listAppend(parent.value, value) == statusOk;
        ScriptValue key{};
        const char* text = name ? name->text : "";
        const HostStatus made =
            name && name->nameType == typeString ? host::stringToValue(text, key) : makeSymbol(text, key);
        const bool added = made == statusOk && host::propertyListAppend(parent.value, key, value) == statusOk;
        host::releaseValue(key);
        return added;
    }

    ScriptValue* result_ = nullptr;
    bool made_ = false;
    std::unique_ptr<Entry[]> stack_;
    size_t size_ = 0;
    char* text_ = nullptr;
    uint32_t textCapacity_ = 0;
};

ResultCode readEntries(FileHandle file, ScriptValue& container, int32_t typeCode, int32_t count,
                       const BlowfishContext* cipher) {
    if (count < 1) return resultOk;
    FileSource source(file);
    ResultCode code = resultOutOfMemory;
    {
        HostListBuilder builder(container, typeCode);
        code = walkEntries(source, builder, typeCode, count, 1, cipher);
    }
    source.settle();
    return code;
}

}  // namespace

ResultCode readListFrom(RecordSource& source, ScriptValue& result, const BlowfishContext* cipher) {
    ResultCode code = resultOk;
    bool made = false;
    {
        HostListBuilder builder(result);
        code = walkListFile(source, builder, cipher);
        made = builder.made();
    }
    if (code != resultOk) {
        // Nothing of a list that could not be read whole reaches the script.
        if (made) host::releaseValue(result);
        result = ScriptValue{};
        host::newList(result);
    }
    return code;
}

ResultCode readListElements(FileHandle file, ScriptValue& list, int32_t count, const BlowfishContext* cipher) {
    return readEntries(file, list, typeList, count, cipher);
}

ResultCode readPropertyListElements(FileHandle file, ScriptValue& propertyList, int32_t count,
                                    const BlowfishContext* cipher) {
    return readEntries(file, propertyList, typePropertyList, count, cipher);
}

}  // namespace tarvex
