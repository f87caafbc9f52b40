// The stand-alone host's services.
//
// A value is eight bytes. Void is all zero; an integer or a symbol is a tag
// word (1 or 2) and the number. Floats, texts, lists and property lists are
// boxes: one allocation each, reference-counted, addressed by the value (an
// aligned address, so its low word is never a tag). A text is one counted
// block; a list is one array of values, a property list one array of name and
// value pairs. Every live box is listed, so the host can count them and free
// what is left, cycles included, when it ends. Nothing walks a value by
// recursion: releasing, printing, comparing and copying keep their own stacks.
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
#include "memory/block_pool.h"
#include "memory/system_blocks.h"
#include "memory/text_copy.h"

namespace tarvex::standalone {

namespace {

struct FloatBox : StandaloneHost::Box {
    double number;
};

}  // namespace

struct StandaloneHost::TextBox : Box {
    uint32_t length;   // bytes before the closing zero
    uint32_t borrows;  // texts lent by valueToStringPtr
    uint32_t room;     // bytes the box holds for the text and its zero: length + 1 or more
    char text[1];      // `length` bytes and a zero
};

struct StandaloneHost::ListBox : Box {
    ScriptValue* slots;  // a list's elements, or a property list's name and value pairs
    uint32_t count;      // elements or pairs
    uint32_t capacity;   // slots
    ListBox* copy;       // while duplicating: this list's copy
    bool holdsBoxes;     // a boxed value was ever put in: dropping it must look at every slot
    size_t used() const { return type == typePropertyList ? size_t{count} * 2 : count; }
};

namespace {

using Box = StandaloneHost::Box;

bool sameGuid(const Guid& a, const Guid& b) { return a == b; }

constexpr uint32_t tagInteger = 1;
constexpr uint32_t tagSymbol = 2;

ScriptValue immediate(uint32_t tag, int32_t number) { return ScriptValue{{tag, static_cast<uint32_t>(number)}}; }

bool isVoid(ScriptValue value) { return value.opaque[0] == 0 && value.opaque[1] == 0; }

bool same(ScriptValue a, ScriptValue b) { return a.opaque[0] == b.opaque[0] && a.opaque[1] == b.opaque[1]; }

ScriptValue wrap(const Box* box) {
    const uint64_t bits = reinterpret_cast<uintptr_t>(box);
    return ScriptValue{{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)}};
}

bool isList(const Box* box) { return box && (box->type == typeList || box->type == typePropertyList); }

void copyCut(const char* text, size_t length, char* buffer, uint32_t capacity) {
    if (capacity == 0) return;
    const size_t n = std::min<size_t>(length, capacity - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void copyCut(const std::string& text, char* buffer, uint32_t capacity) {
    copyCut(text.data(), text.size(), buffer, capacity);
}

// A list's slots: a block of its own, from the system once it is large.
ScriptValue* resizeSlots(ScriptValue* slots, size_t oldCount, size_t count) {
    return static_cast<ScriptValue*>(resizeBlock(slots, oldCount * sizeof(ScriptValue), count * sizeof(ScriptValue)));
}

void freeSlots(ScriptValue* slots, size_t count) { freeBlock(slots, count * sizeof(ScriptValue)); }

// The memory service's blocks carry their size in the 16 bytes ahead of the
// caller's. A block from the system puts the caller's bytes a cache line into
// its pages: the system's copy into a block whose bytes start a few bytes
// past a page's start, as a read of a file does, goes at a third of the speed
// on some processors.
constexpr size_t blockHeader = 16;
constexpr size_t systemBlockLead = 64;

// Symbols ignore ASCII letter case, as the script language does.
std::string lowerCase(const std::string& name) {
    std::string lower(name);
    for (char& c : lower) c = lowerAscii(c);
    return lower;
}

}  // namespace

// The operation tables. Each operation finds its host through the object.
struct ServiceOps {
    template <typename Object>
    static StandaloneHost::Service<Object>* service(Object* object) {
        return reinterpret_cast<StandaloneHost::Service<Object>*>(object);
    }
    template <typename Object>
    static StandaloneHost& host(Object* object) {
        return *service(object)->host;
    }
    template <typename Object>
    static HostStatus TV_CALL queryInterface(Object*, const Guid*, void** out) {
        if (out) *out = nullptr;
        return statusNoInterface;
    }
    template <typename Object>
    static uint32_t TV_CALL addRef(Object* object) {
        return ++service(object)->references;
    }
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
        h.requested_.push_back(*serviceId);
        for (const auto& failing : h.failingRequests_)
            if (sameGuid(failing.first, *serviceId)) return failing.second;
        void* object = nullptr;
        uint32_t* references = nullptr;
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
        if (!object) return statusRequestRefused;
        ++*references;
        *out = object;
        return statusOk;
    }

    // --- Values.
    using TextBox = StandaloneHost::TextBox;
    using ListBox = StandaloneHost::ListBox;
    static int32_t TV_CALL valueType(ValueService* self, const ScriptValue* value) { return host(self).typeOf(*value); }
    static HostStatus TV_CALL valueToInteger(ValueService*, const ScriptValue* value, int32_t* out) {
        if (value->opaque[0] == tagInteger) {
            *out = static_cast<int32_t>(value->opaque[1]);
            return statusOk;
        }
        const Box* b = StandaloneHost::box(*value);
        if (b && b->type == typeFloat) {
            const double r = std::nearbyint(static_cast<const FloatBox*>(b)->number);
            if (!(r >= -2147483648.0 && r <= 2147483647.0)) return statusBadValue;
            *out = static_cast<int32_t>(r);
            return statusOk;
        }
        return statusWrongType;
    }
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
    static TextBox* text(const ScriptValue* value) {
        Box* b = StandaloneHost::box(*value);
        return b && b->type == typeString ? static_cast<TextBox*>(b) : nullptr;
    }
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
        if (!t || t->borrows == 0) return statusNotBorrowed;
        --t->borrows;
        return host(self).failStringRelease_;
    }
    static HostStatus TV_CALL valueToStringBuffer(ValueService*, const ScriptValue* value, char* buffer,
                                                  uint32_t capacity) {
        const TextBox* t = text(value);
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
        if (symbol < 0 || static_cast<size_t>(symbol) >= h.symbols_.size()) return statusBadValue;
        copyCut(h.symbols_[static_cast<size_t>(symbol)], buffer, capacity);
        return statusOk;
    }
    static HostStatus TV_CALL integerToValue(ValueService*, int32_t input, ScriptValue* out) {
        *out = immediate(tagInteger, input);
        return statusOk;
    }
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
    static int32_t TV_CALL listCount(ListService*, const ScriptValue* list) {
        const ListBox* l = container(list, false);
        return l ? static_cast<int32_t>(l->count) : 0;
    }
    static HostStatus TV_CALL listGetAt(ListService* self, const ScriptValue* list, int32_t position,
                                        ScriptValue* out) {
        *out = ScriptValue{};
        const ListBox* l = container(list, false);
        if (!l) return statusWrongType;
        if (position < 1 || static_cast<uint32_t>(position) > l->count) return statusBadValue;
        const size_t slot = l->type == typePropertyList ? size_t{2} * static_cast<uint32_t>(position) - 1
                                                        : static_cast<uint32_t>(position) - 1;
        *out = host(self).retain(l->slots[slot]);
        return statusOk;
    }
    static HostStatus TV_CALL listAppend(ListService*, ScriptValue* list, const ScriptValue* value) {
        Box* b = StandaloneHost::box(*list);
        if (!b || b->type != typeList) return statusWrongType;
        auto* l = static_cast<ListBox*>(b);
        if (l->count == l->capacity && !StandaloneHost::reserve(l, size_t{l->count} + 1)) return statusOutOfMemory;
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
        for (size_t i = 0; i < l->count; ++i) {
            if (h.equal(l->slots[2 * i], *name)) {
                *out = h.retain(l->slots[2 * i + 1]);
                return statusOk;
            }
        }
        return statusBadValue;
    }
    static HostStatus TV_CALL propertyListAppend(ListService* self, ScriptValue* propertyList, const ScriptValue* name,
                                                 const ScriptValue* value) {
        ListBox* l = container(propertyList, true);
        if (!l) return statusWrongType;
        const size_t used = l->used();
        if (used + 2 > l->capacity && !StandaloneHost::reserve(l, used + 2)) return statusOutOfMemory;
        host(self).put(l, used, *name);
        host(self).put(l, used + 1, *value);
        ++l->count;
        return statusOk;
    }

    // --- Memory.
    static void* TV_CALL allocateMemory(MemoryService* self, uint32_t byteCount) {
        StandaloneHost& h = host(self);
        ++h.allocations_;
        if (h.failAt_ != 0) {
            if (h.failAt_ == 1) {
                if (!h.failAfter_) h.failAt_ = 0;
                return nullptr;
            }
            --h.failAt_;
        }
        // Even an empty block has a byte to write.
        const size_t wanted = std::max<size_t>(byteCount, 1);
        if (wanted > SIZE_MAX - systemBlockLead) return nullptr;
        const bool fromSystem = systemBlockLead + wanted >= systemBytes;
        const size_t lead = fromSystem ? systemBlockLead : blockHeader;
        const size_t bytes = lead + wanted;
        void* block = fromSystem ? systemAllocate(bytes) : std::calloc(bytes, 1);
        if (!block) return nullptr;
        ++h.liveBlocks_;
        char* caller = static_cast<char*>(block) + lead;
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
    static void TV_CALL freeMemory(MemoryService* self, void* block) {
        if (!block) return;
        StandaloneHost& h = host(self);
        if (h.liveBlocks_ > 0) --h.liveBlocks_;
        size_t bytes = 0;
        std::memcpy(&bytes, static_cast<char*>(block) - blockHeader, sizeof bytes);
        if (!h.largeBlocks_.empty()) h.largeBlocks_.erase(block);
        if (bytes >= systemBytes)
            systemFree(static_cast<char*>(block) - systemBlockLead, bytes);
        else
            std::free(static_cast<char*>(block) - blockHeader);
    }

    // --- Application information and path.
    static HostStatus TV_CALL infoString(AppInfoService* self, int32_t item, char* buffer, uint32_t capacity) {
        if (capacity > 0) buffer[0] = '\0';
        if (item != appInfoProductName) return statusBadValue;
        copyCut(host(self).settings_.productName, buffer, capacity);
        return statusOk;
    }
    static HostStatus TV_CALL resolveMoviePath(PathService* self, const char* text, char* buffer, uint32_t capacity) {
        if (capacity > 0) buffer[0] = '\0';
        if (!text || std::strcmp(text, "@") != 0) return statusBadValue;
        copyCut(host(self).settings_.moviePath, buffer, capacity);
        return statusOk;
    }

    // --- Registration.
    static HostStatus TV_CALL registerClass(RegistrationService* self, void*, const Guid* classId,
                                            const Guid* interfaceId, RegistryDictionary** dictionary) {
        StandaloneHost& h = host(self);
        h.registeredClassId_ = classId ? *classId : Guid{};
        h.registeredInterfaceId_ = interfaceId ? *interfaceId : Guid{};
        *dictionary = nullptr;
        if (h.registerClassStatus_ != statusOk) return h.registerClassStatus_;
        *dictionary = &h.dictionary_.object;
        return statusOk;
    }
    static HostStatus TV_CALL putRegistryEntry(RegistryDictionary* self, int32_t, const void* data, uint32_t size,
                                               const char* key) {
        if (!data || !key) return statusBadValue;
        const char* bytes = static_cast<const char*>(data);
        host(self).registry_[key] = size == 0 ? std::string(bytes) : std::string(bytes, size);
        return statusOk;
    }
};

namespace {

#define TV_UNKNOWN(Object) \
    &ServiceOps::queryInterface<Object>, &ServiceOps::addRef<Object>, &ServiceOps::release<Object>

const ServiceProviderOps providerOps = {TV_UNKNOWN(ServiceProvider), &ServiceOps::requestService};
const ValueServiceOps valueOps = {
    TV_UNKNOWN(ValueService),         &ServiceOps::valueType,        &ServiceOps::valueToInteger,
    &ServiceOps::valueToFloat,        &ServiceOps::valueToStringPtr, &ServiceOps::releaseStringPtr,
    &ServiceOps::valueToStringBuffer, &ServiceOps::valueToSymbol,    &ServiceOps::stringToSymbol,
    &ServiceOps::symbolToString,      &ServiceOps::integerToValue,   &ServiceOps::floatToValue,
    &ServiceOps::symbolToValue,       &ServiceOps::stringToValue,    &ServiceOps::voidValue,
    &ServiceOps::releaseValue,
};
const ListServiceOps listOps = {
    TV_UNKNOWN(ListService),     &ServiceOps::newList,         &ServiceOps::newPropertyList,
    &ServiceOps::listCount,      &ServiceOps::listGetAt,       &ServiceOps::listAppend,
    &ServiceOps::propertyNameAt, &ServiceOps::propertyValueOf, &ServiceOps::propertyListAppend,
};
const MemoryServiceOps memoryOps = {TV_UNKNOWN(MemoryService), &ServiceOps::allocateMemory, &ServiceOps::freeMemory};
const AppInfoServiceOps appInfoOps = {TV_UNKNOWN(AppInfoService), &ServiceOps::infoString};
const PathServiceOps pathOps = {TV_UNKNOWN(PathService), &ServiceOps::resolveMoviePath};
const UnknownServiceOps unknownOps = {TV_UNKNOWN(UnknownService)};
const RegistrationServiceOps registrationOps = {TV_UNKNOWN(RegistrationService), &ServiceOps::registerClass};
const RegistryDictionaryOps dictionaryOps = {TV_UNKNOWN(RegistryDictionary), &ServiceOps::putRegistryEntry};

}  // namespace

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
      dictionary_{{&dictionaryOps}, this, 1} {}

StandaloneHost::~StandaloneHost() {
    for (Box* b : live_) {
        if (isList(b)) freeSlots(static_cast<ListBox*>(b)->slots, static_cast<ListBox*>(b)->capacity);
        const size_t bytes = boxBytes(b);
        // Pooled boxes go with their chunks.
        if (bytes > BlockPool::largestPooled) pool_.deallocate(b, bytes);
    }
}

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
    return 0;
}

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

void StandaloneHost::failServiceRequest(const Guid& serviceId, HostStatus status) {
    failingRequests_.erase(std::remove_if(failingRequests_.begin(), failingRequests_.end(),
                                          [&](const auto& f) { return f.first == serviceId; }),
                           failingRequests_.end());
    if (status != statusOk) failingRequests_.emplace_back(serviceId, status);
}

void StandaloneHost::failAllocation(uint32_t nth, bool andAfter) {
    failAt_ = nth;
    failAfter_ = andAfter;
}

StandaloneHost* StandaloneHost::owning(const void* serviceObject) {
    // Every service object is the first member of its Service record.
    return reinterpret_cast<const Service<UnknownService>*>(serviceObject)->host;
}

// --- Values.

StandaloneHost::ListBox* StandaloneHost::listBox(ScriptValue value, bool propertyOnly) {
    Box* b = box(value);
    if (!b) return nullptr;
    if (b->type == typePropertyList) return static_cast<ListBox*>(b);
    return !propertyOnly && b->type == typeList ? static_cast<ListBox*>(b) : nullptr;
}

size_t StandaloneHost::boxBytes(const Box* b) {
    if (b->type == typeFloat) return sizeof(FloatBox);
    if (b->type == typeString) return sizeof(TextBox) + static_cast<const TextBox*>(b)->room - 1;
    return sizeof(ListBox);
}

void StandaloneHost::freeBox(Box* b) {
    if (isList(b)) freeSlots(static_cast<ListBox*>(b)->slots, static_cast<ListBox*>(b)->capacity);
    pool_.deallocate(b, boxBytes(b));
}

StandaloneHost::Box* StandaloneHost::newBox(size_t bytes, int32_t type) {
    auto* b = static_cast<Box*>(pool_.allocate(bytes));
    if (!b) return nullptr;
    try {
        live_.push_back(b);
    } catch (const std::bad_alloc&) {
        pool_.deallocate(b, bytes);
        return nullptr;
    }
    b->references = 1;
    b->type = static_cast<int16_t>(type);
    b->onPath = 0;
    b->index = live_.size() - 1;
    return b;
}

StandaloneHost::TextBox* StandaloneHost::newText(const char* text, size_t length) {
    // The box's own size holds the closing zero.
    if (length > UINT32_MAX - 1 || length > SIZE_MAX - sizeof(TextBox)) return nullptr;
    auto* t = static_cast<TextBox*>(newBox(sizeof(TextBox) + length, typeString));
    if (!t) return nullptr;
    t->length = static_cast<uint32_t>(length);
    t->borrows = 0;
    t->room = static_cast<uint32_t>(length + 1);
    std::memcpy(t->text, text, length);
    t->text[length] = '\0';
    return t;
}

StandaloneHost::TextBox* StandaloneHost::newTextWithin(const char* text, size_t bound) {
    // A text that ends within its first piece is measured first; so is one
    // in a block too large for a box, as any text outside a block.
    const void* zero = std::memchr(text, 0, std::min<size_t>(bound, 64 * 1024));
    if (zero) return newText(text, static_cast<size_t>(static_cast<const char*>(zero) - text));
    if (bound > UINT32_MAX - 1 || bound > SIZE_MAX - sizeof(TextBox)) return newText(text, textLength(text));
    auto* t = static_cast<TextBox*>(newBox(sizeof(TextBox) + bound, typeString));
    if (!t) return nullptr;
    t->borrows = 0;
    t->room = static_cast<uint32_t>(bound + 1);
    const size_t length = copyTextUpTo(t->text, text, bound);
    t->length = static_cast<uint32_t>(length);
    t->text[length] = '\0';
    // A text far shorter than its block moves to a box of its own size.
    if (length >= bound / 2) return t;
    TextBox* exact = newText(t->text, length);
    if (!exact) return t;
    unlist(t);
    freeBox(t);
    return exact;
}

StandaloneHost::ListBox* StandaloneHost::newList(int32_t type, uint32_t slots) {
    auto* l = static_cast<ListBox*>(newBox(sizeof(ListBox), type));
    if (!l) return nullptr;
    l->slots = nullptr;
    l->count = 0;
    l->capacity = 0;
    l->copy = nullptr;
    l->holdsBoxes = false;
    if (slots > 0 && !reserve(l, slots)) {
        unlist(l);
        freeBox(l);
        return nullptr;
    }
    return l;
}

bool StandaloneHost::reserve(ListBox* l, size_t slots) {
    if (slots <= l->capacity) return true;
    // Counts stay within what the list service can report.
    constexpr size_t mostSlots = size_t{INT32_MAX} * 2;
    if (slots > mostSlots || slots > SIZE_MAX / sizeof(ScriptValue)) return false;
    size_t grown = std::max<size_t>(slots, l->capacity < 4 ? 4 : size_t{l->capacity} * 2);
    grown = std::min(grown, std::min(mostSlots, SIZE_MAX / sizeof(ScriptValue)));
    auto* moved = resizeSlots(l->slots, l->capacity, grown);
    if (!moved) {
        // A smaller step may still fit.
        grown = slots;
        moved = resizeSlots(l->slots, l->capacity, grown);
        if (!moved) return false;
    }
    l->slots = moved;
    l->capacity = static_cast<uint32_t>(std::min<size_t>(grown, UINT32_MAX));
    return true;
}

void StandaloneHost::put(ListBox* l, size_t slot, ScriptValue value) {
    l->slots[slot] = retain(value);
    if (box(value)) l->holdsBoxes = true;
}

void StandaloneHost::unlist(Box* b) {
    Box* last = live_.back();
    live_[b->index] = last;
    last->index = b->index;
    live_.pop_back();
}

void StandaloneHost::drop(Box* b) {
    // Lists whose last reference went are chained through their boxes and
    // emptied one after the other, so nesting costs no stack and no memory.
    unlist(b);
    if (!isList(b)) {
        freeBox(b);
        return;
    }
    b->nextToFree = nullptr;
    Box* chain = b;
    while (chain) {
        auto* l = static_cast<ListBox*>(chain);
        chain = chain->nextToFree;
        // A list that never held a box (numbers, symbols, void) has nothing to release.
        const size_t used = l->holdsBoxes ? l->used() : 0;
        for (size_t i = 0; i < used; ++i) {
            Box* held = box(l->slots[i]);
            if (!held || --held->references != 0) continue;
            unlist(held);
            if (isList(held)) {
                held->nextToFree = chain;
                chain = held;
            } else {
                freeBox(held);
            }
        }
        freeBox(l);
    }
}

ScriptValue StandaloneHost::makeVoid() { return ScriptValue{}; }

ScriptValue StandaloneHost::makeInteger(int32_t value) { return immediate(tagInteger, value); }

ScriptValue StandaloneHost::makeFloat(double value) {
    auto* f = static_cast<FloatBox*>(newBox(sizeof(FloatBox), typeFloat));
    if (!f) throw std::bad_alloc();
    f->number = value;
    return wrap(f);
}

ScriptValue StandaloneHost::makeString(const std::string& text) {
    TextBox* t = newText(text.c_str(), std::strlen(text.c_str()));
    if (!t) throw std::bad_alloc();
    return wrap(t);
}

ScriptValue StandaloneHost::makeSymbol(const std::string& name) { return immediate(tagSymbol, intern(name)); }

ScriptValue StandaloneHost::makeList() {
    ListBox* l = newList(typeList, 0);
    if (!l) throw std::bad_alloc();
    return wrap(l);
}

ScriptValue StandaloneHost::makePropertyList() {
    ListBox* l = newList(typePropertyList, 0);
    if (!l) throw std::bad_alloc();
    return wrap(l);
}

void StandaloneHost::append(ScriptValue list, ScriptValue value) {
    if (listBox(list, true))
        addProp(list, ScriptValue{}, value);
    else if (ListBox* l = listBox(list, false)) {
        if (!reserve(l, size_t{l->count} + 1)) throw std::bad_alloc();
        put(l, l->count++, value);
    }
}

void StandaloneHost::addProp(ScriptValue propertyList, ScriptValue name, ScriptValue value) {
    ListBox* l = listBox(propertyList, true);
    if (!l) return;
    const size_t used = l->used();
    if (!reserve(l, used + 2)) throw std::bad_alloc();
    put(l, used, name);
    put(l, used + 1, value);
    ++l->count;
}

void StandaloneHost::setAt(ScriptValue container, int32_t position, ScriptValue value) {
    ListBox* l = listBox(container, false);
    if (!l || position < 1) return;
    const auto at = static_cast<uint32_t>(position);
    if (l->type == typePropertyList) {
        if (at > l->count) return;
        const ScriptValue old = l->slots[size_t{2} * at - 1];
        put(l, size_t{2} * at - 1, value);
        release(old);
        return;
    }
    if (at > l->count) {
        if (!reserve(l, at)) throw std::bad_alloc();
        std::fill(l->slots + l->count, l->slots + at, ScriptValue{});
        l->count = at;
    }
    const ScriptValue old = l->slots[at - 1];
    put(l, at - 1, value);
    release(old);
}

void StandaloneHost::insertAt(ScriptValue list, int32_t position, ScriptValue value) {
    ListBox* l = listBox(list, false);
    if (!l || l->type != typeList || position < 1) return;
    if (!reserve(l, size_t{l->count} + 1)) throw std::bad_alloc();
    const uint32_t at = std::min(static_cast<uint32_t>(position) - 1, l->count);
    std::memmove(l->slots + at + 1, l->slots + at, (l->count - at) * sizeof(ScriptValue));
    put(l, at, value);
    ++l->count;
}

void StandaloneHost::deleteAt(ScriptValue container, int32_t position) {
    ListBox* l = listBox(container, false);
    if (!l || position < 1 || static_cast<uint32_t>(position) > l->count) return;
    const size_t width = l->type == typePropertyList ? 2 : 1;
    const size_t first = width * (static_cast<uint32_t>(position) - 1);
    const ScriptValue gone[2] = {l->slots[first], width == 2 ? l->slots[first + 1] : ScriptValue{}};
    std::memmove(l->slots + first, l->slots + first + width, (l->used() - first - width) * sizeof(ScriptValue));
    --l->count;
    release(gone[0]);
    release(gone[1]);
}

void StandaloneHost::setNameAt(ScriptValue propertyList, int32_t position, ScriptValue name) {
    ListBox* l = listBox(propertyList, true);
    if (!l || position < 1 || static_cast<uint32_t>(position) > l->count) return;
    const size_t slot = size_t{2} * (static_cast<uint32_t>(position) - 1);
    const ScriptValue old = l->slots[slot];
    put(l, slot, name);
    release(old);
}

ScriptValue StandaloneHost::duplicate(ScriptValue value) {
    ListBox* source = listBox(value, false);
    if (!source) return retain(value);
    // Each list is copied once; a list met again takes its copy.
    struct Step {
        ListBox* from;
        ListBox* to;
    };
    std::vector<Step> pending;
    std::vector<ListBox*> copied;
    // A copy starts as voids, so that it can be released whole at any step.
    auto copyOf = [&](ListBox* from) {
        if (copied.size() == copied.capacity()) copied.reserve(copied.size() * 2 + 16);
        ListBox* to = newList(from->type, static_cast<uint32_t>(std::min<size_t>(from->used(), UINT32_MAX)));
        if (!to) throw std::bad_alloc();
        std::fill(to->slots, to->slots + from->used(), ScriptValue{});
        to->count = from->count;
        copied.push_back(from);
        from->copy = to;
        try {
            pending.push_back({from, to});
        } catch (...) {
            release(wrap(to));
            throw;
        }
        return to;
    };
    auto forget = [&] {
        for (ListBox* from : copied) from->copy = nullptr;
    };
    ListBox* top = nullptr;
    try {
        top = copyOf(source);
        while (!pending.empty()) {
            const Step step = pending.back();
            pending.pop_back();
            const size_t used = step.from->used();
            for (size_t i = 0; i < used; ++i) {
                const ScriptValue item = step.from->slots[i];
                ListBox* inner = listBox(item, false);
                if (!inner) {
                    put(step.to, i, item);
                    continue;
                }
                // A new copy's own first reference is this slot's.
                step.to->slots[i] = inner->copy ? retain(wrap(inner->copy)) : wrap(copyOf(inner));
                step.to->holdsBoxes = true;
            }
        }
    } catch (...) {
        forget();
        if (top) release(wrap(top));
        throw;
    }
    forget();
    return wrap(top);
}

int32_t StandaloneHost::typeOf(ScriptValue value) const {
    if (value.opaque[0] == tagInteger) return typeInteger;
    if (value.opaque[0] == tagSymbol) return typeSymbol;
    const Box* b = box(value);
    return b ? b->type : int32_t{typeVoid};
}

int32_t StandaloneHost::integerOf(ScriptValue value) const {
    if (value.opaque[0] == tagInteger) return static_cast<int32_t>(value.opaque[1]);
    const Box* b = box(value);
    if (b && b->type == typeFloat) return static_cast<int32_t>(std::nearbyint(static_cast<const FloatBox*>(b)->number));
    return 0;
}

double StandaloneHost::floatOf(ScriptValue value) const {
    if (value.opaque[0] == tagInteger) return static_cast<int32_t>(value.opaque[1]);
    const Box* b = box(value);
    return b && b->type == typeFloat ? static_cast<const FloatBox*>(b)->number : 0.0;
}

std::string StandaloneHost::textOf(ScriptValue value) const {
    if (value.opaque[0] == tagSymbol) return symbolName(static_cast<Symbol>(value.opaque[1]));
    const Box* b = box(value);
    if (!b || b->type != typeString) return {};
    const auto* t = static_cast<const TextBox*>(b);
    return std::string(t->text, t->length);
}

int32_t StandaloneHost::countOf(ScriptValue value) const {
    const ListBox* l = listBox(value, false);
    return l ? static_cast<int32_t>(l->count) : 0;
}

ScriptValue StandaloneHost::itemAt(ScriptValue container, int32_t position) const {
    const ListBox* l = listBox(container, false);
    if (!l || position < 1 || static_cast<uint32_t>(position) > l->count) return ScriptValue{};
    const auto at = static_cast<uint32_t>(position);
    return l->type == typePropertyList ? l->slots[size_t{2} * at - 1] : l->slots[at - 1];
}

ScriptValue StandaloneHost::nameAt(ScriptValue propertyList, int32_t position) const {
    const ListBox* l = listBox(propertyList, true);
    if (!l || position < 1 || static_cast<uint32_t>(position) > l->count) return ScriptValue{};
    return l->slots[size_t{2} * (static_cast<uint32_t>(position) - 1)];
}

Symbol StandaloneHost::symbolOf(ScriptValue value) const {
    return value.opaque[0] == tagSymbol ? static_cast<Symbol>(value.opaque[1]) : -1;
}

std::string StandaloneHost::symbolName(Symbol symbol) const {
    if (symbol < 0 || static_cast<size_t>(symbol) >= symbols_.size()) return {};
    return symbols_[static_cast<size_t>(symbol)];
}

Symbol StandaloneHost::intern(const std::string& name) {
    // Symbols ignore letter case; the first spelling is kept.
    const auto [entry, added] = symbolIndex_.try_emplace(lowerCase(name), static_cast<Symbol>(symbols_.size()));
    if (added) {
        try {
            symbols_.push_back(name);
        } catch (...) {
            symbolIndex_.erase(entry);
            throw;
        }
    }
    return entry->second;
}

std::string StandaloneHost::literal(ScriptValue value) const {
    std::string out;
    // The lists being printed, each with the slot to print next.
    struct Open {
        ListBox* list;
        size_t next;
    };
    std::vector<Open> open;
    auto print = [&](ScriptValue v) {
        switch (typeOf(v)) {
            case typeInteger:
                out += std::to_string(static_cast<int32_t>(v.opaque[1]));
                return;
            case typeSymbol:
                out += '#';
                out += symbolName(static_cast<Symbol>(v.opaque[1]));
                return;
            case typeFloat: {
                char buffer[400];
                std::snprintf(buffer, sizeof buffer, "%.4f", static_cast<const FloatBox*>(box(v))->number);
                out += buffer;
                return;
            }
            case typeString: {
                const auto* t = static_cast<const TextBox*>(box(v));
                out += '"';
                out.append(t->text, t->length);
                out += '"';
                return;
            }
            case typeList:
            case typePropertyList: {
                ListBox* l = static_cast<ListBox*>(box(v));
                if (l->onPath) {
                    out += "[...]";
                } else if (l->count == 0) {
                    out += l->type == typePropertyList ? "[:]" : "[]";
                } else {
                    out += '[';
                    open.push_back({l, 0});
                    l->onPath = 1;
                }
                return;
            }
            default:
                out += "<Void>";
        }
    };
    try {
        print(value);
        while (!open.empty()) {
            Open& o = open.back();
            if (o.next == o.list->used()) {
                out += ']';
                o.list->onPath = 0;
                open.pop_back();
                continue;
            }
            const size_t slot = o.next++;
            if (slot > 0) out += o.list->type == typePropertyList && slot % 2 == 1 ? ": " : ", ";
            print(o.list->slots[slot]);
        }
    } catch (...) {
        for (const Open& o : open) o.list->onPath = 0;
        throw;
    }
    return out;
}

bool StandaloneHost::equal(ScriptValue a, ScriptValue b) const {
    struct Pair {
        ListBox* x;
        const ListBox* y;
        size_t next;
        bool first;  // x's first time on the path: marked, with y as its partner
    };
    // The pairs of lists being compared. A pair met again inside itself is
    // taken as equal so far, which ends the walk of lists that hold
    // themselves; pairs of a list already on the path are kept aside.
    std::vector<Pair> path;
    std::set<std::pair<const Box*, const Box*>> again;
    enum Outcome { differ, alike, descend };
    auto compare = [&](ScriptValue u, ScriptValue v) {
        if (same(u, v)) return alike;
        const int32_t type = typeOf(u);
        if (type != typeOf(v)) return differ;
        Box* x = box(u);
        Box* y = box(v);
        switch (type) {
            case typeFloat:
                return static_cast<const FloatBox*>(x)->number == static_cast<const FloatBox*>(y)->number ? alike
                                                                                                          : differ;
            case typeString: {
                const auto* s = static_cast<const TextBox*>(x);
                const auto* t = static_cast<const TextBox*>(y);
                return s->length == t->length && std::memcmp(s->text, t->text, s->length) == 0 ? alike : differ;
            }
            case typeList:
            case typePropertyList: {
                auto* l = static_cast<ListBox*>(x);
                auto* m = static_cast<ListBox*>(y);
                if (l->count != m->count) return differ;
                if (l->count == 0) return alike;
                if (!l->onPath) {
                    path.push_back({l, m, 0, true});
                    l->onPath = 1;
                    l->copy = m;
                    return descend;
                }
                if (l->copy == m || !again.emplace(l, m).second) return alike;
                path.push_back({l, m, 0, false});
                return descend;
            }
            default:
                // Integers and symbols are equal only as the same value.
                return isVoid(u) && isVoid(v) ? alike : differ;
        }
    };
    auto leave = [&](const Pair& p) {
        if (p.first) {
            p.x->onPath = 0;
            p.x->copy = nullptr;
        } else {
            again.erase({p.x, p.y});
        }
    };
    bool result = true;
    try {
        const Outcome outcome = compare(a, b);
        if (outcome != descend) return outcome == alike;
        while (!path.empty()) {
            Pair& p = path.back();
            if (p.next == p.x->used()) {
                leave(p);
                path.pop_back();
                continue;
            }
            const size_t slot = p.next++;
            if (compare(p.x->slots[slot], p.y->slots[slot]) == differ) {
                result = false;
                break;
            }
        }
    } catch (...) {
        for (const Pair& p : path) leave(p);
        throw;
    }
    for (const Pair& p : path) leave(p);
    return result;
}

bool isDirector(const std::string& productName) { return equalIgnoringAsciiCase(productName, "director"); }

}  // namespace tarvex::standalone
