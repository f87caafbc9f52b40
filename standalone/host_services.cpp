// The stand-alone host's services. A value is a reference-counted node; the
// ScriptValue carries the node's address (void is the null address). Every live
// node is listed, so the host can count them and free what is left, cycles
// included, when it ends.
#include "host_services.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/ascii_case.h"

namespace tarvex::standalone {

struct StandaloneHost::Node {
    int32_t type = typeVoid;
    uint32_t references = 1;
    size_t index = 0;     // place in nodes_
    int32_t integer = 0;  // integer value, or symbol
    double number = 0.0;
    std::string text;
    uint32_t borrows = 0;            // texts lent by valueToStringPtr
    std::vector<ScriptValue> items;  // list elements or property values
    std::vector<ScriptValue> names;  // property names
};

namespace {

bool sameGuid(const Guid& a, const Guid& b) { return a == b; }

void copyCut(const std::string& text, char* buffer, uint32_t capacity) {
    if (capacity == 0) return;
    const size_t n = std::min<size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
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
    static StandaloneHost::Node* node(ValueService* self, const ScriptValue* value) { return host(self).node(*value); }
    static int32_t TV_CALL valueType(ValueService* self, const ScriptValue* value) {
        const auto* n = node(self, value);
        return n ? n->type : typeVoid;
    }
    static HostStatus TV_CALL valueToInteger(ValueService* self, const ScriptValue* value, int32_t* out) {
        const auto* n = node(self, value);
        if (n && n->type == typeInteger) {
            *out = n->integer;
            return statusOk;
        }
        if (n && n->type == typeFloat) {
            const double r = std::nearbyint(n->number);
            if (!(r >= -2147483648.0 && r <= 2147483647.0)) return statusBadValue;
            *out = static_cast<int32_t>(r);
            return statusOk;
        }
        return statusWrongType;
    }
    static HostStatus TV_CALL valueToFloat(ValueService* self, const ScriptValue* value, double* out) {
        const auto* n = node(self, value);
        if (n && n->type == typeFloat) {
            *out = n->number;
            return statusOk;
        }
        if (n && n->type == typeInteger) {
            *out = n->integer;
            return statusOk;
        }
        return statusWrongType;
    }
    static HostStatus TV_CALL valueToStringPtr(ValueService* self, const ScriptValue* value, const char** out) {
        auto* n = node(self, value);
        *out = nullptr;
        if (!n || n->type != typeString) return statusWrongType;
        ++n->borrows;
        *out = n->text.c_str();
        return statusOk;
    }
    static HostStatus TV_CALL releaseStringPtr(ValueService* self, const ScriptValue* value) {
        auto* n = node(self, value);
        if (!n || n->type != typeString || n->borrows == 0) return statusNotBorrowed;
        --n->borrows;
        return host(self).failStringRelease_;
    }
    static HostStatus TV_CALL valueToStringBuffer(ValueService* self, const ScriptValue* value, char* buffer,
                                                  uint32_t capacity) {
        const auto* n = node(self, value);
        if (capacity > 0) buffer[0] = '\0';
        if (!n || n->type != typeString) return statusWrongType;
        copyCut(n->text, buffer, capacity);
        return statusOk;
    }
    static HostStatus TV_CALL valueToSymbol(ValueService* self, const ScriptValue* value, Symbol* out) {
        const auto* n = node(self, value);
        if (!n || n->type != typeSymbol) return statusWrongType;
        *out = n->integer;
        return statusOk;
    }
    static HostStatus TV_CALL stringToSymbol(ValueService* self, const char* text, Symbol* out) {
        *out = host(self).intern(text ? text : "");
        return statusOk;
    }
    static HostStatus TV_CALL symbolToString(ValueService* self, Symbol symbol, char* buffer, uint32_t capacity) {
        StandaloneHost& h = host(self);
        if (capacity > 0) buffer[0] = '\0';
        if (symbol < 0 || static_cast<size_t>(symbol) >= h.symbols_.size()) return statusBadValue;
        copyCut(h.symbols_[static_cast<size_t>(symbol)], buffer, capacity);
        return statusOk;
    }
    static HostStatus TV_CALL integerToValue(ValueService* self, int32_t input, ScriptValue* out) {
        *out = host(self).makeInteger(input);
        return statusOk;
    }
    static HostStatus TV_CALL floatToValue(ValueService* self, double input, ScriptValue* out) {
        *out = host(self).makeFloat(input);
        return statusOk;
    }
    static HostStatus TV_CALL symbolToValue(ValueService* self, Symbol input, ScriptValue* out) {
        StandaloneHost& h = host(self);
        if (input < 0 || static_cast<size_t>(input) >= h.symbols_.size()) return statusBadValue;
        StandaloneHost::Node* n = h.newNode(typeSymbol);
        n->integer = input;
        *out = h.wrap(n);
        return statusOk;
    }
    static HostStatus TV_CALL stringToValue(ValueService* self, const char* input, ScriptValue* out) {
        if (!input) return statusBadValue;
        *out = host(self).makeString(input);
        return statusOk;
    }
    static HostStatus TV_CALL voidValue(ValueService* self, ScriptValue* out) {
        *out = host(self).makeVoid();
        return statusOk;
    }
    static HostStatus TV_CALL releaseValue(ValueService* self, ScriptValue* value) {
        host(self).release(*value);
        return statusOk;
    }

    // --- Lists.
    static StandaloneHost::Node* container(ListService* self, const ScriptValue* value, bool propertyOnly) {
        auto* n = host(self).node(*value);
        if (!n) return nullptr;
        if (n->type == typePropertyList) return n;
        return (!propertyOnly && n->type == typeList) ? n : nullptr;
    }
    static HostStatus TV_CALL newList(ListService* self, ScriptValue* out) {
        *out = host(self).makeList();
        return statusOk;
    }
    static HostStatus TV_CALL newPropertyList(ListService* self, ScriptValue* out) {
        *out = host(self).makePropertyList();
        return statusOk;
    }
    static int32_t TV_CALL listCount(ListService* self, const ScriptValue* list) {
        const auto* n = container(self, list, false);
        return n ? static_cast<int32_t>(n->items.size()) : 0;
    }
    static HostStatus TV_CALL listGetAt(ListService* self, const ScriptValue* list, int32_t position,
                                        ScriptValue* out) {
        StandaloneHost& h = host(self);
        *out = h.makeVoid();
        const auto* n = container(self, list, false);
        if (!n) return statusWrongType;
        if (position < 1 || static_cast<size_t>(position) > n->items.size()) return statusBadValue;
        *out = h.retain(n->items[static_cast<size_t>(position) - 1]);
        return statusOk;
    }
    static HostStatus TV_CALL listAppend(ListService* self, ScriptValue* list, const ScriptValue* value) {
        auto* n = host(self).node(*list);
        if (!n || n->type != typeList) return statusWrongType;
        host(self).append(*list, *value);
        return statusOk;
    }
    static HostStatus TV_CALL propertyNameAt(ListService* self, const ScriptValue* propertyList, int32_t position,
                                             ScriptValue* out) {
        StandaloneHost& h = host(self);
        *out = h.makeVoid();
        const auto* n = container(self, propertyList, true);
        if (!n) return statusWrongType;
        if (position < 1 || static_cast<size_t>(position) > n->names.size()) return statusBadValue;
        *out = h.retain(n->names[static_cast<size_t>(position) - 1]);
        return statusOk;
    }
    static HostStatus TV_CALL propertyValueOf(ListService* self, const ScriptValue* propertyList,
                                              const ScriptValue* name, ScriptValue* out) {
        StandaloneHost& h = host(self);
        *out = h.makeVoid();
        const auto* n = container(self, propertyList, true);
        if (!n) return statusWrongType;
        for (size_t i = 0; i < n->names.size(); ++i) {
            if (h.equal(n->names[i], *name)) {
                *out = h.retain(n->items[i]);
                return statusOk;
            }
        }
        return statusBadValue;
    }
    static HostStatus TV_CALL propertyListAppend(ListService* self, ScriptValue* propertyList, const ScriptValue* name,
                                                 const ScriptValue* value) {
        if (!container(self, propertyList, true)) return statusWrongType;
        host(self).addProp(*propertyList, *name, *value);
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
        void* block = std::calloc(byteCount == 0 ? 1 : byteCount, 1);
        if (block) ++h.liveBlocks_;
        return block;
    }
    static void TV_CALL freeMemory(MemoryService* self, void* block) {
        if (!block) return;
        StandaloneHost& h = host(self);
        if (h.liveBlocks_ > 0) --h.liveBlocks_;
        std::free(block);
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
    for (Node* n : nodes_) delete n;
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

StandaloneHost::Node* StandaloneHost::node(ScriptValue value) const {
    Node* n = nullptr;
    static_assert(sizeof(n) <= sizeof(value));
    std::memcpy(&n, &value, sizeof(n));
    return n;
}

ScriptValue StandaloneHost::wrap(Node* n) const {
    ScriptValue value{};
    std::memcpy(&value, &n, sizeof(n));
    return value;
}

StandaloneHost::Node* StandaloneHost::newNode(int32_t type) {
    Node* n = new Node;
    n->type = type;
    n->index = nodes_.size();
    nodes_.push_back(n);
    return n;
}

void StandaloneHost::drop(Node* n) {
    // Unlist the node, then give back what it holds.
    Node* last = nodes_.back();
    nodes_[n->index] = last;
    last->index = n->index;
    nodes_.pop_back();
    std::vector<ScriptValue> held;
    held.swap(n->items);
    held.insert(held.end(), n->names.begin(), n->names.end());
    delete n;
    for (ScriptValue v : held) release(v);
}

ScriptValue StandaloneHost::makeVoid() { return ScriptValue{}; }

ScriptValue StandaloneHost::makeInteger(int32_t value) {
    Node* n = newNode(typeInteger);
    n->integer = value;
    return wrap(n);
}

ScriptValue StandaloneHost::makeFloat(double value) {
    Node* n = newNode(typeFloat);
    n->number = value;
    return wrap(n);
}

ScriptValue StandaloneHost::makeString(const std::string& text) {
    Node* n = newNode(typeString);
    // A text ends at its first zero byte, as the host's strings do.
    n->text = std::string(text.c_str());
    return wrap(n);
}

ScriptValue StandaloneHost::makeSymbol(const std::string& name) {
    Node* n = newNode(typeSymbol);
    n->integer = intern(name);
    return wrap(n);
}

ScriptValue StandaloneHost::makeList() { return wrap(newNode(typeList)); }
ScriptValue StandaloneHost::makePropertyList() { return wrap(newNode(typePropertyList)); }

void StandaloneHost::append(ScriptValue list, ScriptValue value) {
    Node* n = node(list);
    if (n && (n->type == typeList || n->type == typePropertyList)) {
        n->items.push_back(retain(value));
        if (n->type == typePropertyList) n->names.push_back(makeVoid());
    }
}

void StandaloneHost::addProp(ScriptValue propertyList, ScriptValue name, ScriptValue value) {
    Node* n = node(propertyList);
    if (n && n->type == typePropertyList) {
        n->names.push_back(retain(name));
        n->items.push_back(retain(value));
    }
}

ScriptValue StandaloneHost::retain(ScriptValue value) {
    if (Node* n = node(value)) ++n->references;
    return value;
}

void StandaloneHost::release(ScriptValue value) {
    Node* n = node(value);
    if (!n) return;
    if (--n->references == 0) drop(n);
}

int32_t StandaloneHost::typeOf(ScriptValue value) const {
    const Node* n = node(value);
    return n ? n->type : typeVoid;
}

int32_t StandaloneHost::integerOf(ScriptValue value) const {
    const Node* n = node(value);
    if (!n) return 0;
    if (n->type == typeFloat) return static_cast<int32_t>(std::nearbyint(n->number));
    return n->type == typeInteger ? n->integer : 0;
}

double StandaloneHost::floatOf(ScriptValue value) const {
    const Node* n = node(value);
    if (!n) return 0.0;
    if (n->type == typeInteger) return n->integer;
    return n->type == typeFloat ? n->number : 0.0;
}

std::string StandaloneHost::textOf(ScriptValue value) const {
    const Node* n = node(value);
    if (!n) return {};
    if (n->type == typeString) return n->text;
    if (n->type == typeSymbol) return symbolName(n->integer);
    return {};
}

int32_t StandaloneHost::countOf(ScriptValue value) const {
    const Node* n = node(value);
    return n && (n->type == typeList || n->type == typePropertyList) ? static_cast<int32_t>(n->items.size()) : 0;
}

ScriptValue StandaloneHost::itemAt(ScriptValue container, int32_t position) const {
    const Node* n = node(container);
    if (!n || position < 1 || static_cast<size_t>(position) > n->items.size()) return ScriptValue{};
    return n->items[static_cast<size_t>(position) - 1];
}

ScriptValue StandaloneHost::nameAt(ScriptValue propertyList, int32_t position) const {
    const Node* n = node(propertyList);
    if (!n || n->type != typePropertyList || position < 1 || static_cast<size_t>(position) > n->names.size())
        return ScriptValue{};
    return n->names[static_cast<size_t>(position) - 1];
}

Symbol StandaloneHost::symbolOf(ScriptValue value) const {
    const Node* n = node(value);
    return n && n->type == typeSymbol ? n->integer : -1;
}

std::string StandaloneHost::symbolName(Symbol symbol) const {
    if (symbol < 0 || static_cast<size_t>(symbol) >= symbols_.size()) return {};
    return symbols_[static_cast<size_t>(symbol)];
}

Symbol StandaloneHost::intern(const std::string& name) {
    // Symbols ignore letter case; the first spelling is kept.
    auto same = [&](const std::string& s) { return equalIgnoringAsciiCase(s, name); };
    for (size_t i = 0; i < symbols_.size(); ++i)
        if (same(symbols_[i])) return static_cast<Symbol>(i);
    symbols_.push_back(name);
    return static_cast<Symbol>(symbols_.size() - 1);
}

std::string StandaloneHost::literal(ScriptValue value) const {
    const Node* n = node(value);
    if (!n) return "<Void>";
    switch (n->type) {
        case typeInteger:
            return std::to_string(n->integer);
        case typeFloat: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.4f", n->number);
            return buffer;
        }
        case typeString:
            return "\"" + n->text + "\"";
        case typeSymbol:
            return "#" + symbolName(n->integer);
        case typeList: {
            std::string out = "[";
            for (size_t i = 0; i < n->items.size(); ++i) {
                if (i) out += ", ";
                out += literal(n->items[i]);
            }
            return out + "]";
        }
        case typePropertyList: {
            if (n->items.empty()) return "[:]";
            std::string out = "[";
            for (size_t i = 0; i < n->items.size(); ++i) {
                if (i) out += ", ";
                out += literal(n->names[i]) + ": " + literal(n->items[i]);
            }
            return out + "]";
        }
        default:
            return "<Void>";
    }
}

bool StandaloneHost::equal(ScriptValue a, ScriptValue b) const {
    const Node* x = node(a);
    const Node* y = node(b);
    if (x == y) return true;
    const int32_t tx = x ? x->type : typeVoid;
    const int32_t ty = y ? y->type : typeVoid;
    if (tx != ty) return false;
    switch (tx) {
        case typeVoid:
            return true;
        case typeInteger:
        case typeSymbol:
            return x->integer == y->integer;
        case typeFloat:
            return x->number == y->number;
        case typeString:
            return x->text == y->text;
        case typeList:
        case typePropertyList:
            if (x->items.size() != y->items.size() || x->names.size() != y->names.size()) return false;
            for (size_t i = 0; i < x->items.size(); ++i)
                if (!equal(x->items[i], y->items[i])) return false;
            for (size_t i = 0; i < x->names.size(); ++i)
                if (!equal(x->names[i], y->names[i])) return false;
            return true;
        default:
            return false;
    }
}

bool isDirector(const std::string& productName) { return equalIgnoringAsciiCase(productName, "director"); }

}  // namespace tarvex::standalone
