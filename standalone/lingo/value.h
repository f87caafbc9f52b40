// The interpreter's own values: void, integers, floats and symbols held
// inline, so arithmetic and counting make no host value; texts, lists and
// property lists are the host's, held by a reference that goes with the
// value. A value becomes a host value only where the host sees it: a method's
// argument, a list's element.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "host/host_api.h"
#include "services/host_services.h"

namespace tarvex::lingo {

class Value {
public:
    enum class Kind : uint8_t {
        absent,   // a variable never set: no value at all
        none,     // VOID
        integer,  // a 32-bit integer
        number,   // a float
        symbol,
        host,  // a text, a list or a property list of the host's
    };

    Value() = default;
    static Value integer(int32_t n) {
        Value v(Kind::integer, typeInteger);
        v.bits_ = static_cast<uint32_t>(n);
        return v;
    }
    static Value boolean(bool b) { return integer(b ? 1 : 0); }
    static Value number(double d) {
        Value v(Kind::number, typeFloat);
        v.bits_ = std::bit_cast<uint64_t>(d);
        return v;
    }
    static Value symbol(Symbol s) {
        Value v(Kind::symbol, typeSymbol);
        v.bits_ = static_cast<uint32_t>(s);
        return v;
    }
    static Value absent() { return Value(Kind::absent, typeVoid); }
    // Takes over the caller's reference to a host value; numbers, symbols and
    // void become inline values and a float's box is released.
    static Value adopt(standalone::StandaloneHost& store, ScriptValue value) {
        const int32_t type = store.typeOf(value);
        if (!heldInline(type)) return held(store, type, value);
        const Value v = inlineOf(store, type, value);
        store.release(value);
        return v;
    }
    // The same value as a host value someone else holds (a list's element):
    // a new reference when it is a text or a list.
    static Value borrow(standalone::StandaloneHost& store, ScriptValue value) {
        const int32_t type = store.typeOf(value);
        return heldInline(type) ? inlineOf(store, type, value) : held(store, type, store.retain(value));
    }

    ~Value() { drop(); }
    Value(const Value& other) : tag_(other.tag_), store_(other.store_), bits_(other.bits_) {
        if (kind() == Kind::host) store_->retain(host());
    }
    Value(Value&& other) noexcept : tag_(other.tag_), store_(other.store_), bits_(other.bits_) { other.tag_ = voidTag; }
    Value& operator=(const Value& other) {
        if (this != &other) *this = Value(other);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            drop();
            tag_ = other.tag_;
            store_ = other.store_;
            bits_ = other.bits_;
            other.tag_ = voidTag;
        }
        return *this;
    }

    Kind kind() const { return static_cast<Kind>(tag_ & 0xFF); }
    // The host's kind: typeVoid, typeInteger, typeFloat, typeSymbol,
    // typeString, typeList or typePropertyList. An absent value is void.
    int32_t type() const { return tag_ >> 8; }
    bool isAbsent() const { return kind() == Kind::absent; }
    bool isNumber() const { return kind() == Kind::integer || kind() == Kind::number; }
    bool isText() const { return type() == typeString; }
    bool isList() const { return type() == typeList || type() == typePropertyList; }
    int32_t asInteger() const { return static_cast<int32_t>(static_cast<uint32_t>(bits_)); }
    double asNumber() const { return kind() == Kind::integer ? asInteger() : std::bit_cast<double>(bits_); }
    Symbol asSymbol() const { return static_cast<Symbol>(static_cast<uint32_t>(bits_)); }
    // The host value of a text or a list, borrowed.
    ScriptValue host() const { return std::bit_cast<ScriptValue>(bits_); }
    // Whether two values are the very same: the same list, the same number.
    bool same(const Value& other) const { return kind() == other.kind() && bits_ == other.bits_; }

    // The host value this names moved, its one reference with it: this now names where it went.
    void moved(ScriptValue to) { bits_ = std::bit_cast<uint64_t>(to); }

    // A new host reference to this value, for the host to keep (a float gets a box of its own).
    ScriptValue toHost(standalone::StandaloneHost& store) const {
        switch (kind()) {
            case Kind::integer:
                return store.makeInteger(asInteger());
            case Kind::number:
                return store.makeFloat(asNumber());
            case Kind::symbol:
                return standalone::StandaloneHost::symbolValue(asSymbol());
            case Kind::host:
                return store.retain(host());
            default:
                return ScriptValue{};
        }
    }

private:
    // The kind in the low byte, the host's kind in the high one: one store
    // writes both.
    static constexpr uint16_t tag(Kind kind, int32_t type) {
        return static_cast<uint16_t>(static_cast<uint16_t>(kind) | static_cast<uint16_t>(type) << 8);
    }
    static constexpr uint16_t voidTag = static_cast<uint16_t>(Kind::none);
    Value(Kind kind, int32_t type) : tag_(tag(kind, type)) {}
    // Void, integers, floats and symbols are held inline; the other kinds
    // by a reference to the host's value.
    static bool heldInline(int32_t type) {
        return type == typeVoid || type == typeInteger || type == typeFloat || type == typeSymbol;
    }
    static Value inlineOf(const standalone::StandaloneHost& store, int32_t type, ScriptValue value) {
        switch (type) {
            case typeInteger:
                return integer(store.integerOf(value));
            case typeFloat:
                return number(store.floatOf(value));
            case typeSymbol:
                return symbol(store.symbolOf(value));
            default:
                return Value(Kind::none, typeVoid);
        }
    }
    // Holds `value`, taking over the reference given.
    static Value held(standalone::StandaloneHost& store, int32_t type, ScriptValue value) {
        Value v(Kind::host, type);
        v.store_ = &store;
        v.bits_ = std::bit_cast<uint64_t>(value);
        return v;
    }
    void drop() {
        if (kind() == Kind::host) store_->release(host());
        tag_ = voidTag;
    }

    uint16_t tag_ = voidTag;
    standalone::StandaloneHost* store_ = nullptr;
    // The number, the symbol or the host value, as one word.
    uint64_t bits_ = 0;
};

// A host value lent for the time of one host call: the value itself for a
// text or a list, an immediate for a number or a symbol, a box of its own
// for a float, released when this goes.
class Lent {
public:
    Lent(standalone::StandaloneHost& store, const Value& value)
        : store_(store),
          value_(value.kind() == Value::Kind::host ? value.host() : value.toHost(store)),
          owned_(value.kind() == Value::Kind::number) {}
    ~Lent() {
        if (owned_) store_.release(value_);
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    ScriptValue get() const { return value_; }

private:
    standalone::StandaloneHost& store_;
    ScriptValue value_;
    bool owned_;
};

}  // namespace tarvex::lingo
