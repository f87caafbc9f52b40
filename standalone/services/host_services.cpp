// The stand-alone host's services: the operation tables over the host's
// values, memory, product name, "@" path and registry, and the requests that
// hand them out.
#include "services/host_services.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <utility>

#include "host/ascii_case.h"
#include "memory/system_blocks.h"
#include "memory/text_copy.h"
#include "values/value_boxes.h"

namespace tarvex::standalone {

namespace {

bool sameGuid(const Guid& a, const Guid& b) { return a == b; }

// Always leaves a terminated text when there is any room: "director" (8 bytes) into a buffer of 5
// gives n = min(8, 4) = 4, so "dire" and a zero byte. Capacity 0 returns first, since capacity - 1
// would wrap to the largest uint32_t and the copy would overrun the buffer.
void copyCut(const char* text, size_t length, char* buffer, uint32_t capacity) {
    if (capacity == 0) return;
    const size_t n = std::min<size_t>(length, capacity - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void copyCut(const std::string& text, char* buffer, uint32_t capacity) {
    copyCut(text.data(), text.size(), buffer, capacity);
}

// The memory service's blocks carry their size in the 16 bytes ahead of the
// caller's. A block from the system puts the caller's bytes a cache line into
// its pages: the system's copy into a block whose bytes start a few bytes
// past a page's start, as a read of a file does, goes at a third of the speed
// on some processors.
constexpr size_t blockHeader = 16;
// Must stay at least blockHeader, because the size is stored 16 bytes ahead of the caller's bytes:
// at offset 48 of a system block, at offset 0 of one from the C library.
constexpr size_t systemBlockLead = 64;

}  // namespace

// The operation tables. Each operation finds its host through the object.
struct ServiceOps {
    // An operation is handed only the object's pointer. The object is the first member of its
    // Service record, so the same address is also the record's, and the cast reaches the host and
    // the reference count beside it.
    template <typename Object>
    static StandaloneHost::Service<Object>* service(Object* object) {
        return reinterpret_cast<StandaloneHost::Service<Object>*>(object);
    }
    template <typename Object>
    static StandaloneHost& host(Object* object) {
        return *service(object)->host;
    }
    // No object here offers a second interface. The out pointer is cleared first, so a caller that
    // ignores the status finds null and not a stale pointer.
    template <typename Object>
    static HostStatus TV_CALL queryInterface(Object*, const Guid*, void** out) {
        if (out) *out = nullptr;
        return statusNoInterface;
    }
    // The count is a tally that serviceReferences reads back; no lifetime hangs on it, as the
    // records are members of the host.
    template <typename Object>
    static uint32_t TV_CALL addRef(Object* object) {
        return ++service(object)->references;
    }
    // Reaching zero destroys nothing, and a release beyond zero leaves the count at 0 instead of
    // wrapping. Such an extra release is still noted in released_.
    template <typename Object>
    static uint32_t TV_CALL release(Object* object) {
        auto* s = service(object);
        s->host->released_.push_back(object);
        if (s->references > 0) --s->references;
        return s->references;
    }

    // --- Service provider.
    static HostStatus TV_CALL requestService(ServiceProvider* self, const Guid* serviceId, void** out) {
        StandaloneHost& h = host(self);
        *out = nullptr;
        // Noted before any check, so requested_ also lists the requests that are refused below.
        h.requested_.push_back(*serviceId);
        // A failure set with failServiceRequest comes before the lookup: the caller gets that
        // status with a null object, and no reference is counted.
        for (const auto& failing : h.failingRequests_)
            if (sameGuid(failing.first, *serviceId)) return failing.second;
        void* object = nullptr;
        uint32_t* references = nullptr;
        // The records are of different types, so a generic lambda takes the two addresses the
        // common end of the method needs, whichever branch matched.
        auto take = [&](auto& s) {
            object = &s.object;
            references = &s.references;
        };
        if (sameGuid(*serviceId, serviceFirstValue))
            take(h.firstValue_);
        else if (sameGuid(*serviceId, serviceSecondValue))
            take(h.secondValue_);
        else if (sameGuid(*serviceId, serviceList))
            take(h.lists_);
        else if (sameGuid(*serviceId, serviceMemory))
            take(h.memory_);
        else if (sameGuid(*serviceId, serviceAppInfo))
            take(h.appInfo_);
        else if (sameGuid(*serviceId, servicePath))
            take(h.path_);
        else if (sameGuid(*serviceId, serviceThird))
            take(h.third_);
        else if (sameGuid(*serviceId, serviceEighth))
            take(h.eighth_);
        else if (sameGuid(*serviceId, serviceNinth))
            take(h.ninth_);
        else if (sameGuid(*serviceId, serviceFaults))
            take(h.faults_);
        // An identifier that matched no branch has left the object null.
        if (!object) return statusRequestRefused;
        // This reference belongs to the caller, who gives it back through the object's release.
        // Records start at 1, so the first successful request brings the count to 2.
        ++*references;
        *out = object;
        return statusOk;
    }

    // --- Values.
    static int32_t TV_CALL valueType(ValueService* self, const ScriptValue* value) { return host(self).typeOf(*value); }
    // Integers sit in the value itself, floats in a box. On failure `out` is left as it was.
    static HostStatus TV_CALL valueToInteger(ValueService*, const ScriptValue* value, int32_t* out) {
        if (value->opaque[0] == tagInteger) {
            *out = static_cast<int32_t>(value->opaque[1]);
            return statusOk;
        }
        const Box* b = StandaloneHost::box(*value);
        if (b && b->type == typeFloat) {
            // Rounds by the current rounding mode, by default to the nearest with halves going to
            // the even neighbour: 2.5 gives 2 and 3.5 gives 4.
            const double r = std::nearbyint(static_cast<const FloatBox*>(b)->number);
            // Checked after rounding, because casting a double outside the int32_t range is
            // undefined: 2147483647.4 rounds to 2147483647 and passes, 2147483647.5 rounds to
            // 2147483648 and is refused. The condition is written negated so that NaN, for which
            // each comparison is false, is refused too.
            if (!(r >= -2147483648.0 && r <= 2147483647.0)) return statusBadValue;
            *out = static_cast<int32_t>(r);
            return statusOk;
        }
        return statusWrongType;
    }
    // Each int32_t has an exact double, so the integer case loses nothing.
    static HostStatus TV_CALL valueToFloat(ValueService*, const ScriptValue* value, double* out) {
        if (value->opaque[0] == tagInteger) {
            *out = static_cast<int32_t>(value->opaque[1]);
            return statusOk;
        }
        const Box* b = StandaloneHost::box(*value);
        if (b && b->type == typeFloat) {
            *out = static_cast<const FloatBox*>(b)->number;
            return statusOk;
        }
        return statusWrongType;
    }
    // Null for a value without a box as well as for a box of another type, so the callers below
    // need one check only.
    static TextBox* text(const ScriptValue* value) {
        Box* b = StandaloneHost::box(*value);
        return b && b->type == typeString ? static_cast<TextBox*>(b) : nullptr;
    }
    // Lends the box's own characters instead of a copy. The borrow is counted in the box, but no
    // reference to the box is taken, so the caller must keep the value alive while it uses the
    // pointer and then call releaseStringPtr.
    static HostStatus TV_CALL valueToStringPtr(ValueService*, const ScriptValue* value, const char** out) {
        TextBox* t = text(value);
        *out = nullptr;
        if (!t) return statusWrongType;
        ++t->borrows;
        *out = t->text;
        return statusOk;
    }
    static HostStatus TV_CALL releaseStringPtr(ValueService* self, const ScriptValue* value) {
        TextBox* t = text(value);
        // A release with no borrow outstanding is refused, which keeps the count from wrapping
        // below zero.
        if (!t || t->borrows == 0) return statusNotBorrowed;
        --t->borrows;
        // The borrow is already given back here, even when failStringRelease_ holds a failure
        // status for the caller to see.
        return host(self).failStringRelease_;
    }
    static HostStatus TV_CALL valueToStringBuffer(ValueService*, const ScriptValue* value, char* buffer,
                                                  uint32_t capacity) {
        const TextBox* t = text(value);
        // Emptied before the type check, so a wrong type still leaves a terminated text. A text
        // too long for the buffer is cut and reported as statusOk all the same.
        if (capacity > 0) buffer[0] = '\0';
        if (!t) return statusWrongType;
        copyCut(t->text, t->length, buffer, capacity);
        return statusOk;
    }
    static HostStatus TV_CALL valueToSymbol(ValueService*, const ScriptValue* value, Symbol* out) {
        if (value->opaque[0] != tagSymbol) return statusWrongType;
        *out = static_cast<Symbol>(value->opaque[1]);
        return statusOk;
    }
    // A null text is interned as the empty name. Running out of memory while interning is turned
    // into a status, the form in which these operations report failure.
    static HostStatus TV_CALL stringToSymbol(ValueService* self, const char* text, Symbol* out) {
        try {
            *out = host(self).intern(text ? text : "");
        } catch (const std::bad_alloc&) {
            return statusOutOfMemory;
        }
        return statusOk;
    }
    static HostStatus TV_CALL symbolToString(ValueService* self, Symbol symbol, char* buffer, uint32_t capacity) {
        StandaloneHost& h = host(self);
        if (capacity > 0) buffer[0] = '\0';
        // A symbol is an index into symbols_: with three names known, 0 to 2 are valid. Negative
        // numbers are refused before the cast to an unsigned type.
        if (symbol < 0 || static_cast<size_t>(symbol) >= h.symbols_.size()) return statusBadValue;
        const std::string_view name = h.symbols_.name(static_cast<size_t>(symbol));
        copyCut(name.data(), name.size(), buffer, capacity);
        return statusOk;
    }
    static HostStatus TV_CALL integerToValue(ValueService*, int32_t input, ScriptValue* out) {
        *out = immediate(tagInteger, input);
        return statusOk;
    }
    // Unlike an integer or a symbol, a float needs a box of its own, so this conversion can run
    // out of memory; the caller then gets a void value, which is harmless to release.
    static HostStatus TV_CALL floatToValue(ValueService* self, double input, ScriptValue* out) {
        auto* f = static_cast<FloatBox*>(host(self).newBox(sizeof(FloatBox), typeFloat));
        *out = ScriptValue{};
        if (!f) return statusOutOfMemory;
        f->number = input;
        *out = wrap(f);
        return statusOk;
    }
    static HostStatus TV_CALL symbolToValue(ValueService* self, Symbol input, ScriptValue* out) {
        StandaloneHost& h = host(self);
        // Refuses numbers no name stands behind, so a symbol value made here can be turned back
        // into its name by symbolToString. On refusal `out` is not written.
        if (input < 0 || static_cast<size_t>(input) >= h.symbols_.size()) return statusBadValue;
        *out = immediate(tagSymbol, input);
        return statusOk;
    }
    // The one copy of the caller's text. A text at the start of one of this
    // host's large memory blocks is measured while it is copied: the block's
    // size bounds it.
    static HostStatus TV_CALL stringToValue(ValueService* self, const char* input, ScriptValue* out) {
        if (!input) return statusBadValue;
        StandaloneHost& h = host(self);
        // The lookup matches only the exact pointer allocateMemory gave out; a text that starts
        // further into a block is measured with textLength first. The noted size is what the
        // caller asked for, so the bounded copy stays inside the block even if the text has no
        // zero byte.
        const auto block = h.largeBlocks_.empty() ? h.largeBlocks_.end() : h.largeBlocks_.find(input);
        TextBox* t =
            block != h.largeBlocks_.end() ? h.newTextWithin(input, block->second) : h.newText(input, textLength(input));
        *out = ScriptValue{};
        if (!t) return statusOutOfMemory;
        *out = wrap(t);
        return statusOk;
    }
    static HostStatus TV_CALL voidValue(ValueService*, ScriptValue* out) {
        *out = ScriptValue{};
        return statusOk;
    }
    static HostStatus TV_CALL releaseValue(ValueService* self, ScriptValue* value) {
        host(self).release(*value);
        return statusOk;
    }

    // --- Lists.
    static ListBox* container(const ScriptValue* value, bool propertyOnly) {
        return StandaloneHost::listBox(*value, propertyOnly);
    }
    static HostStatus TV_CALL newList(ListService* self, ScriptValue* out) {
        ListBox* l = host(self).newList(typeList, 0);
        *out = l ? wrap(l) : ScriptValue{};
        return l ? statusOk : statusOutOfMemory;
    }
    static HostStatus TV_CALL newPropertyList(ListService* self, ScriptValue* out) {
        ListBox* l = host(self).newList(typePropertyList, 0);
        *out = l ? wrap(l) : ScriptValue{};
        return l ? statusOk : statusOutOfMemory;
    }
    // For a property list this counts pairs, not slots: [#a: 1, #b: 2] gives 2 although it fills
    // four slots. A value that is no list gives 0, the same as an empty list.
    static int32_t TV_CALL listCount(ListService*, const ScriptValue* list) {
        const ListBox* l = container(list, false);
        return l ? static_cast<int32_t>(l->count) : 0;
    }
    static HostStatus TV_CALL listGetAt(ListService* self, const ScriptValue* list, int32_t position,
                                        ScriptValue* out) {
        *out = ScriptValue{};
        const ListBox* l = container(list, false);
        if (!l) return statusWrongType;
        // Positions count from 1. The test for less than 1 comes first, so the cast to unsigned
        // sees positive numbers only.
        if (position < 1 || static_cast<uint32_t>(position) > l->count) return statusBadValue;
        // A property list's slots alternate name and value, so the value at position p is in slot
        // 2p - 1: position 2 reads slot 3, where a plain list reads slot 1. The multiplication is
        // done in size_t.
        const size_t slot = l->type == typePropertyList ? size_t{2} * static_cast<uint32_t>(position) - 1
                                                        : static_cast<uint32_t>(position) - 1;
        *out = host(self).retain(l->slots[slot]);
        return statusOk;
    }
    static HostStatus TV_CALL listAppend(ListService*, ScriptValue* list, const ScriptValue* value) {
        Box* b = StandaloneHost::box(*list);
        // Property lists are refused here, since a lone value would upset their alternation of
        // names and values.
        if (!b || b->type != typeList) return statusWrongType;
        auto* l = static_cast<ListBox*>(b);
        // Room is made before the value's reference is counted, so a failed append leaves that
        // count alone.
        if (l->count == l->capacity && !StandaloneHost::reserve(l, size_t{l->count} + 1)) return statusOutOfMemory;
        // The list holds a reference of its own to a boxed value, and the caller keeps its own.
        // Values without a box have nothing to count and leave holdsBoxes as it was.
        if (Box* held = StandaloneHost::box(*value)) {
            ++held->references;
            l->holdsBoxes = true;
        }
        l->slots[l->count++] = *value;
        return statusOk;
    }
    static HostStatus TV_CALL propertyNameAt(ListService* self, const ScriptValue* propertyList, int32_t position,
                                             ScriptValue* out) {
        *out = ScriptValue{};
        const ListBox* l = container(propertyList, true);
        if (!l) return statusWrongType;
        // Names are in the even slots: position 1 reads slot 0, position 2 reads slot 2.
        if (position < 1 || static_cast<uint32_t>(position) > l->count) return statusBadValue;
        *out = host(self).retain(l->slots[size_t{2} * (static_cast<uint32_t>(position) - 1)]);
        return statusOk;
    }
    static HostStatus TV_CALL propertyValueOf(ListService* self, const ScriptValue* propertyList,
                                              const ScriptValue* name, ScriptValue* out) {
        StandaloneHost& h = host(self);
        *out = ScriptValue{};
        const ListBox* l = container(propertyList, true);
        if (!l) return statusWrongType;
        // Searches from the front, so the first of several equal names wins: in [#a: 1, #a: 2] the
        // name #a gives 1. A name that is not there gives statusBadValue and a void value.
        for (size_t i = 0; i < l->count; ++i) {
            if (h.equal(l->slots[2 * i], *name)) {
                *out = h.retain(l->slots[2 * i + 1]);
                return statusOk;
            }
        }
        return statusBadValue;
    }
    // Adds a pair without looking for the name, so a name can occur more than once;
    // propertyValueOf then finds the earliest.
    static HostStatus TV_CALL propertyListAppend(ListService* self, ScriptValue* propertyList, const ScriptValue* name,
                                                 const ScriptValue* value) {
        ListBox* l = container(propertyList, true);
        if (!l) return statusWrongType;
        // Slots and pairs are counted apart. With three pairs, six slots are used: the new name
        // goes to slot 6, its value to slot 7, and the list needs room for 8.
        const size_t used = l->used();
        if (used + 2 > l->capacity && !StandaloneHost::reserve(l, used + 2)) return statusOutOfMemory;
        host(self).put(l, used, *name);
        host(self).put(l, used + 1, *value);
        // Raised once for the pair, and only after both slots are filled.
        ++l->count;
        return statusOk;
    }

    // --- Memory.
    static void* TV_CALL allocateMemory(MemoryService* self, uint32_t byteCount) {
        StandaloneHost& h = host(self);
        // Counts each request, also those that fail below.
        ++h.allocations_;
        // Counts down to the failure set with failAllocation: from 3, two calls go through and
        // leave 1, and the third returns null. Without failAfter_ the count then goes to 0 and
        // later calls succeed; with it the count stays at 1 and they fail too.
        if (h.failAt_ != 0) {
            if (h.failAt_ == 1) {
                if (!h.failAfter_) h.failAt_ = 0;
                return nullptr;
            }
            --h.failAt_;
        }
        // Even an empty block has a byte to write.
        const size_t wanted = std::max<size_t>(byteCount, 1);
        // Matters where size_t has 32 bits: there, a request near 4 GiB plus the lead would wrap
        // to a tiny size.
        if (wanted > SIZE_MAX - systemBlockLead) return nullptr;
        // Tested with the larger lead, so that the stored size alone tells where a block came
        // from. With systemBytes at 4194304, a request of 4194240 makes exactly that and goes to
        // the system; one byte less comes from the C library with 4194239 + 16 = 4194255 bytes,
        // still below the limit.
        const bool fromSystem = systemBlockLead + wanted >= systemBytes;
        const size_t lead = fromSystem ? systemBlockLead : blockHeader;
        const size_t bytes = lead + wanted;
        // Both sources give zero-filled memory, so the caller's bytes start as zeros either way.
        void* block = fromSystem ? systemAllocate(bytes) : std::calloc(bytes, 1);
        if (!block) return nullptr;
        ++h.liveBlocks_;
        char* caller = static_cast<char*>(block) + lead;
        // Stored at the same distance from the caller's pointer for both kinds of block, because
        // freeMemory has to read the size before it knows the lead. It is the whole size, lead
        // included, as systemFree needs it.
        std::memcpy(caller - blockHeader, &bytes, sizeof bytes);
        // Without room to note it, the block is only not known as large.
        if (byteCount >= StandaloneHost::largeBlockBytes) {
            try {
                h.largeBlocks_.emplace(caller, byteCount);
            } catch (const std::bad_alloc&) {
            }
        }
        return caller;
    }
    // Takes only pointers from allocateMemory, as it reads the size from the bytes ahead of them.
    // Null is ignored.
    static void TV_CALL freeMemory(MemoryService* self, void* block) {
        if (!block) return;
        StandaloneHost& h = host(self);
        if (h.liveBlocks_ > 0) --h.liveBlocks_;
        size_t bytes = 0;
        std::memcpy(&bytes, static_cast<char*>(block) - blockHeader, sizeof bytes);
        // The entry must go with the block: the same address can be given out again for a smaller
        // one, and stringToValue would then copy by the old size.
        if (!h.largeBlocks_.empty()) h.largeBlocks_.erase(block);
        // The same limit as in allocateMemory decides which lead to step back over and who gets
        // the block back.
        if (bytes >= systemBytes)
            systemFree(static_cast<char*>(block) - systemBlockLead, bytes);
        else
            std::free(static_cast<char*>(block) - blockHeader);
    }

    // --- Application information and path.
    static HostStatus TV_CALL infoString(AppInfoService* self, int32_t item, char* buffer, uint32_t capacity) {
        if (capacity > 0) buffer[0] = '\0';
        // The product name is the one item known; another item leaves an empty text in the buffer.
        if (item != appInfoProductName) return statusBadValue;
        copyCut(host(self).settings_.productName, buffer, capacity);
        return statusOk;
    }
    static HostStatus TV_CALL resolveMoviePath(PathService* self, const char* text, char* buffer, uint32_t capacity) {
        if (capacity > 0) buffer[0] = '\0';
        // Only the text "@" by itself is resolved; a longer path that begins with it is refused
        // with an empty buffer.
        if (!text || std::strcmp(text, "@") != 0) return statusBadValue;
        copyCut(host(self).settings_.moviePath, buffer, capacity);
        return statusOk;
    }

    // --- The fault service.
    static void TV_CALL attachFaultSwitch(FaultService* self, FaultSwitch* faultSwitch) {
        // Keeps just the pointer; a later call replaces it.
        host(self).faultSwitch_ = faultSwitch;
    }

    // --- Registration.
    static HostStatus TV_CALL registerClass(RegistrationService* self, void*, const Guid* classId,
                                            const Guid* interfaceId, RegistryDictionary** dictionary) {
        StandaloneHost& h = host(self);
        // Both identifiers are noted before the status is looked at, so a registration that is
        // made to fail is recorded as well. A null identifier is noted as a default Guid.
        h.registeredClassId_ = classId ? *classId : Guid{};
        h.registeredInterfaceId_ = interfaceId ? *interfaceId : Guid{};
        *dictionary = nullptr;
        // On a set failure the caller gets a null dictionary. On success it gets the host's one
        // dictionary, with no reference counted, unlike an object from requestService.
        if (h.registerClassStatus_ != statusOk) return h.registerClassStatus_;
        *dictionary = &h.dictionary_.object;
        return statusOk;
    }
    static HostStatus TV_CALL putRegistryEntry(RegistryDictionary* self, int32_t, const void* data, uint32_t size,
                                               const char* key) {
        if (!data || !key) return statusBadValue;
        const char* bytes = static_cast<const char*>(data);
        // Size 0 means a text that ends at its zero byte; another size is taken as it is, so "abc"
        // with size 4 is stored as four bytes, the zero included. A key that is already there gets
        // the new data.
        host(self).registry_[key] = size == 0 ? std::string(bytes) : std::string(bytes, size);
        return statusOk;
    }
};

namespace {

// The three operations each table begins with, made for the table's own object type so that their
// cast finds the matching Service record.
#define TV_UNKNOWN(Object) \
    &ServiceOps::queryInterface<Object>, &ServiceOps::addRef<Object>, &ServiceOps::release<Object>

const ServiceProviderOps providerOps = {TV_UNKNOWN(ServiceProvider), &ServiceOps::requestService};
// Shared by firstValue_ and secondValue_, which therefore behave alike and differ only in their
// reference counts.
const ValueServiceOps valueOps = {
    TV_UNKNOWN(ValueService),         &ServiceOps::valueType,        &ServiceOps::valueToInteger,
    &ServiceOps::valueToFloat,        &ServiceOps::valueToStringPtr, &ServiceOps::releaseStringPtr,
    &ServiceOps::valueToStringBuffer, &ServiceOps::valueToSymbol,    &ServiceOps::stringToSymbol,
    &ServiceOps::symbolToString,      &ServiceOps::integerToValue,   &ServiceOps::floatToValue,
    &ServiceOps::symbolToValue,       &ServiceOps::stringToValue,    &ServiceOps::voidValue,
    &ServiceOps::releaseValue,
};
// Entries are matched by position alone. newList and newPropertyList have the same signature, so
// swapping them would compile and hand out the wrong kind of list.
const ListServiceOps listOps = {
    TV_UNKNOWN(ListService),     &ServiceOps::newList,         &ServiceOps::newPropertyList,
    &ServiceOps::listCount,      &ServiceOps::listGetAt,       &ServiceOps::listAppend,
    &ServiceOps::propertyNameAt, &ServiceOps::propertyValueOf, &ServiceOps::propertyListAppend,
};
const MemoryServiceOps memoryOps = {TV_UNKNOWN(MemoryService), &ServiceOps::allocateMemory, &ServiceOps::freeMemory};
const AppInfoServiceOps appInfoOps = {TV_UNKNOWN(AppInfoService), &ServiceOps::infoString};
const PathServiceOps pathOps = {TV_UNKNOWN(PathService), &ServiceOps::resolveMoviePath};
// For the services that offer nothing beyond the three common operations: third_, eighth_ and
// ninth_.
const UnknownServiceOps unknownOps = {TV_UNKNOWN(UnknownService)};
const RegistrationServiceOps registrationOps = {TV_UNKNOWN(RegistrationService), &ServiceOps::registerClass};
const RegistryDictionaryOps dictionaryOps = {TV_UNKNOWN(RegistryDictionary), &ServiceOps::putRegistryEntry};
const FaultServiceOps faultOps = {TV_UNKNOWN(FaultService), &ServiceOps::attachFaultSwitch};

}  // namespace

// Each record gets its table, this host and a first reference. The tables are constant and shared
// by all hosts; the stored `this` is what leads an operation to its own host, so the records hold
// good only while the host stays at this address.
StandaloneHost::StandaloneHost(HostSettings settings)
    : settings_(std::move(settings)),
      provider_{{&providerOps}, this, 1},
      firstValue_{{&valueOps}, this, 1},
      secondValue_{{&valueOps}, this, 1},
      lists_{{&listOps}, this, 1},
      memory_{{&memoryOps}, this, 1},
      appInfo_{{&appInfoOps}, this, 1},
      path_{{&pathOps}, this, 1},
      third_{{&unknownOps}, this, 1},
      eighth_{{&unknownOps}, this, 1},
      ninth_{{&unknownOps}, this, 1},
      registration_{{&registrationOps}, this, 1},
      dictionary_{{&dictionaryOps}, this, 1},
      faults_{{&faultOps}, this, 1} {}

// Includes the reference each record starts with, so a service that was never requested gives 1.
// An identifier not listed here gives 0.
uint32_t StandaloneHost::serviceReferences(const Guid& serviceId) const {
    if (serviceId == serviceFirstValue) return firstValue_.references;
    if (serviceId == serviceSecondValue) return secondValue_.references;
    if (serviceId == serviceList) return lists_.references;
    if (serviceId == serviceMemory) return memory_.references;
    if (serviceId == serviceAppInfo) return appInfo_.references;
    if (serviceId == servicePath) return path_.references;
    if (serviceId == serviceThird) return third_.references;
    if (serviceId == serviceEighth) return eighth_.references;
    if (serviceId == serviceNinth) return ninth_.references;
    if (serviceId == serviceFaults) return faults_.references;
    return 0;
}

// Hands out the same objects as requestService, but counts no references and ignores failures set
// with failServiceRequest. The path and ninth services are null unless the product is Director.
// The order must follow the fields of HostServices.
HostServices StandaloneHost::directServices() {
    const bool director = isDirector(settings_.productName);
    return HostServices{&memory_.object,
                        &third_.object,
                        &secondValue_.object,
                        &firstValue_.object,
                        director ? &path_.object : nullptr,
                        &lists_.object,
                        &eighth_.object,
                        director ? &ninth_.object : nullptr,
                        &appInfo_.object};
}

// Removes an earlier entry for the service first, so there is at most one for each and the latest
// status holds. statusOk adds none, which makes the service available again.
void StandaloneHost::failServiceRequest(const Guid& serviceId, HostStatus status) {
    failingRequests_.erase(std::remove_if(failingRequests_.begin(), failingRequests_.end(),
                                          [&](const auto& f) { return f.first == serviceId; }),
                           failingRequests_.end());
    if (status != statusOk) failingRequests_.emplace_back(serviceId, status);
}

// The count starts at the next allocation: 1 fails that one, and 0 turns the failures off.
void StandaloneHost::failAllocation(uint32_t nth, bool andAfter) {
    failAt_ = nth;
    failAfter_ = andAfter;
}

// The type named in the cast does not matter: each object holds one table pointer, so the host
// pointer follows at the same place in each record. The argument must be an object of a host's own
// record.
StandaloneHost* StandaloneHost::owning(const void* serviceObject) {
    // Every service object is the first member of its Service record.
    return reinterpret_cast<const Service<UnknownService>*>(serviceObject)->host;
}

// The whole name has to match: "Director" and "DIRECTOR" do, a name with a version after it does
// not.
bool isDirector(const std::string& productName) { return equalIgnoringAsciiCase(productName, "director"); }

}  // namespace tarvex::standalone
