// The host's values: boxes made, changed, read and released.
#include "values/value_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "host/ascii_case.h"
#include "memory/system_blocks.h"
#include "memory/text_copy.h"
#include "values/value_boxes.h"

namespace tarvex::standalone {

namespace {

// A list's slots: a block of its own, from the system once it is large.
ScriptValue* resizeSlots(ScriptValue* slots, size_t oldCount, size_t count) {
    return static_cast<ScriptValue*>(resizeBlock(slots, oldCount * sizeof(ScriptValue), count * sizeof(ScriptValue)));
}

void freeSlots(ScriptValue* slots, size_t count) { freeBlock(slots, count * sizeof(ScriptValue)); }

}  // namespace

ValueStore::~ValueStore() {
    for (Box* b : live_) {
        if (isList(b)) {
            freeSlots(static_cast<ListBox*>(b)->slots, static_cast<ListBox*>(b)->capacity);
            forgetNames(static_cast<ListBox*>(b));
        }
        const size_t bytes = boxBytes(b);
        // Pooled boxes go with their chunks.
        if (bytes > BlockPool::largestPooled) pool_.deallocate(b, bytes);
    }
}

ListBox* ValueStore::listBox(ScriptValue value, bool propertyOnly) {
    Box* b = box(value);
    if (!b) return nullptr;
    if (b->type == typePropertyList) return static_cast<ListBox*>(b);
    return !propertyOnly && b->type == typeList ? static_cast<ListBox*>(b) : nullptr;
}

size_t ValueStore::boxBytes(const Box* b) {
    if (b->type == typeFloat) return sizeof(FloatBox);
    if (b->type == typeString) return sizeof(TextBox) + static_cast<const TextBox*>(b)->room - 1;
    return sizeof(ListBox);
}

void ValueStore::freeBox(Box* b) {
    if (isList(b)) {
        freeSlots(static_cast<ListBox*>(b)->slots, static_cast<ListBox*>(b)->capacity);
        forgetNames(static_cast<ListBox*>(b));
    }
    pool_.deallocate(b, boxBytes(b));
}

ValueStore::Box* ValueStore::newBox(size_t bytes, int32_t type) {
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

TextBox* ValueStore::newText(const char* text, size_t length) {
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

TextBox* ValueStore::newTextWithin(const char* text, size_t bound) {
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

bool ValueStore::isSorted(ScriptValue list) const {
    const Box* b = box(list);
    return isList(b) && static_cast<const ListBox*>(b)->sorted;
}

void ValueStore::setSorted(ScriptValue list, bool sorted) {
    Box* b = box(list);
    if (isList(b)) static_cast<ListBox*>(b)->sorted = sorted;
}

ListBox* ValueStore::newList(int32_t type, uint32_t slots) {
    auto* l = static_cast<ListBox*>(newBox(sizeof(ListBox), type));
    if (!l) return nullptr;
    l->slots = nullptr;
    l->count = 0;
    l->capacity = 0;
    l->copy = nullptr;
    l->holdsBoxes = false;
    l->names = nullptr;
    l->sorted = false;
    if (slots > 0 && !reserve(l, slots)) {
        unlist(l);
        freeBox(l);
        return nullptr;
    }
    return l;
}

bool ValueStore::reserve(ListBox* l, size_t slots) {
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

void ValueStore::put(ListBox* l, size_t slot, ScriptValue value) {
    l->slots[slot] = retain(value);
    if (box(value)) l->holdsBoxes = true;
}

void ValueStore::unlist(Box* b) {
    Box* last = live_.back();
    live_[b->index] = last;
    last->index = b->index;
    live_.pop_back();
}

void ValueStore::drop(Box* b) {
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

ScriptValue ValueStore::makeVoid() { return ScriptValue{}; }

ScriptValue ValueStore::makeFloat(double value) {
    auto* f = static_cast<FloatBox*>(newBox(sizeof(FloatBox), typeFloat));
    if (!f) throw std::bad_alloc();
    f->number = value;
    return wrap(f);
}

ScriptValue ValueStore::makeString(const std::string& text) {
    TextBox* t = newText(text.c_str(), std::strlen(text.c_str()));
    if (!t) throw std::bad_alloc();
    return wrap(t);
}

ScriptValue ValueStore::makeSymbol(const std::string& name) { return immediate(tagSymbol, intern(name)); }

ScriptValue ValueStore::symbolValue(Symbol symbol) { return immediate(tagSymbol, symbol); }

ScriptValue ValueStore::makeList() {
    ListBox* l = newList(typeList, 0);
    if (!l) throw std::bad_alloc();
    return wrap(l);
}

ScriptValue ValueStore::makePropertyList() {
    ListBox* l = newList(typePropertyList, 0);
    if (!l) throw std::bad_alloc();
    return wrap(l);
}

void ValueStore::append(ScriptValue list, ScriptValue value) {
    if (listBox(list, true))
        addProp(list, ScriptValue{}, value);
    else if (ListBox* l = listBox(list, false)) {
        if (!reserve(l, size_t{l->count} + 1)) throw std::bad_alloc();
        put(l, l->count++, value);
    }
}

void ValueStore::addProp(ScriptValue propertyList, ScriptValue name, ScriptValue value) {
    ListBox* l = listBox(propertyList, true);
    if (!l) return;
    const size_t used = l->used();
    if (!reserve(l, used + 2)) throw std::bad_alloc();
    put(l, used, name);
    put(l, used + 1, value);
    ++l->count;
}

void ValueStore::setAt(ScriptValue container, int32_t position, ScriptValue value) {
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

void ValueStore::insertAt(ScriptValue list, int32_t position, ScriptValue value) {
    ListBox* l = listBox(list, false);
    if (!l || l->type != typeList || position < 1) return;
    if (!reserve(l, size_t{l->count} + 1)) throw std::bad_alloc();
    const uint32_t at = std::min(static_cast<uint32_t>(position) - 1, l->count);
    std::memmove(l->slots + at + 1, l->slots + at, (l->count - at) * sizeof(ScriptValue));
    put(l, at, value);
    ++l->count;
}

void ValueStore::deleteAt(ScriptValue container, int32_t position) {
    ListBox* l = listBox(container, false);
    if (!l || position < 1 || static_cast<uint32_t>(position) > l->count) return;
    const size_t width = l->type == typePropertyList ? 2 : 1;
    const size_t first = width * (static_cast<uint32_t>(position) - 1);
    const ScriptValue gone[2] = {l->slots[first], width == 2 ? l->slots[first + 1] : ScriptValue{}};
    forgetNames(l);
    std::memmove(l->slots + first, l->slots + first + width, (l->used() - first - width) * sizeof(ScriptValue));
    --l->count;
    release(gone[0]);
    release(gone[1]);
}

void ValueStore::setNameAt(ScriptValue propertyList, int32_t position, ScriptValue name) {
    ListBox* l = listBox(propertyList, true);
    if (!l || position < 1 || static_cast<uint32_t>(position) > l->count) return;
    const size_t slot = size_t{2} * (static_cast<uint32_t>(position) - 1);
    const ScriptValue old = l->slots[slot];
    forgetNames(l);
    put(l, slot, name);
    release(old);
}

int32_t ValueStore::boxedInteger(ScriptValue value) {
    const Box* b = box(value);
    if (b && b->type == typeFloat) return static_cast<int32_t>(std::nearbyint(static_cast<const FloatBox*>(b)->number));
    return 0;
}

double ValueStore::floatOf(ScriptValue value) const {
    if (value.opaque[0] == tagInteger) return static_cast<int32_t>(value.opaque[1]);
    const Box* b = box(value);
    return b && b->type == typeFloat ? static_cast<const FloatBox*>(b)->number : 0.0;
}

std::string ValueStore::textOf(ScriptValue value) const {
    if (value.opaque[0] == tagSymbol) return symbolName(static_cast<Symbol>(value.opaque[1]));
    const Box* b = box(value);
    if (!b || b->type != typeString) return {};
    const auto* t = static_cast<const TextBox*>(b);
    return std::string(t->text, t->length);
}

std::string_view ValueStore::textView(ScriptValue value) const {
    const Box* b = box(value);
    if (!b || b->type != typeString) return {};
    const auto* t = static_cast<const TextBox*>(b);
    return std::string_view(t->text, t->length);
}

bool ValueStore::appendInPlace(ScriptValue& value, std::string_view more) {
    Box* b = box(value);
    if (!b || b->type != typeString || b->references != 1) return false;
    auto* t = static_cast<TextBox*>(b);
    if (t->borrows != 0 || more.size() > UINT32_MAX - 1 - t->length) return false;
    const size_t length = size_t{t->length} + more.size();
    if (length + 1 > t->room) {
        // Half again as much room as is used, so a run of appends moves the
        // text a logarithmic number of times.
        const size_t room = std::min<size_t>(std::max<size_t>(length + 1, length + length / 2 + 16), UINT32_MAX);
        const size_t oldBytes = boxBytes(t);
        const size_t bytes = sizeof(TextBox) + room - 1;
        void* grown = oldBytes >= systemBytes ? systemResize(t, oldBytes, bytes) : nullptr;
        if (!grown) {
            grown = pool_.allocate(bytes);
            if (!grown) return false;
            std::memcpy(grown, t, sizeof(TextBox) + t->length);
            pool_.deallocate(t, oldBytes);
        }
        t = static_cast<TextBox*>(grown);
        t->room = static_cast<uint32_t>(room);
        live_[t->index] = t;
        value = wrap(t);
    }
    std::memcpy(t->text + t->length, more.data(), more.size());
    t->length = static_cast<uint32_t>(length);
    t->text[length] = '\0';
    return true;
}

void ValueStore::forgetNames(ListBox* l) {
    delete l->names;
    l->names = nullptr;
}

PropertyIndex* ValueStore::namesOf(ListBox* l) {
    // A short list is searched as quickly as an index is built.
    constexpr uint32_t indexedFrom = 32;
    if (l->count < indexedFrom) return nullptr;
    try {
        if (!l->names) l->names = new PropertyIndex;
        PropertyIndex& index = *l->names;
        for (; index.covered < l->count; ++index.covered) {
            const ScriptValue name = l->slots[size_t{2} * index.covered];
            const uint32_t position = index.covered + 1;
            if (name.opaque[0] == tagSymbol) {
                index.symbols.emplace(static_cast<Symbol>(name.opaque[1]), position);
            } else if (const Box* b = box(name); b && b->type == typeString) {
                const auto* t = static_cast<const TextBox*>(b);
                std::string lower(t->text, t->length);
                for (char& c : lower) c = lowerAscii(c);
                index.texts.emplace(std::move(lower), position);
            }
        }
        return &index;
    } catch (const std::bad_alloc&) {
        forgetNames(l);
        return nullptr;
    }
}

int32_t ValueStore::findSymbolName(ScriptValue propertyList, Symbol symbol) {
    ListBox* l = listBox(propertyList, true);
    if (!l) return 0;
    if (const PropertyIndex* index = namesOf(l)) {
        const auto found = index->symbols.find(symbol);
        return found == index->symbols.end() ? 0 : static_cast<int32_t>(found->second);
    }
    const ScriptValue wanted = symbolValue(symbol);
    for (uint32_t i = 0; i < l->count; ++i)
        if (same(l->slots[size_t{2} * i], wanted)) return static_cast<int32_t>(i + 1);
    return 0;
}

int32_t ValueStore::findTextName(ScriptValue propertyList, std::string_view text) {
    ListBox* l = listBox(propertyList, true);
    if (!l) return 0;
    std::string lower(text);
    for (char& c : lower) c = lowerAscii(c);
    if (const PropertyIndex* index = namesOf(l)) {
        const auto found = index->texts.find(lower);
        return found == index->texts.end() ? 0 : static_cast<int32_t>(found->second);
    }
    for (uint32_t i = 0; i < l->count; ++i) {
        const Box* b = box(l->slots[size_t{2} * i]);
        if (!b || b->type != typeString) continue;
        const auto* t = static_cast<const TextBox*>(b);
        if (t->length != lower.size()) continue;
        size_t k = 0;
        while (k < lower.size() && lowerAscii(t->text[k]) == lower[k]) ++k;
        if (k == lower.size()) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

int32_t ValueStore::countOf(ScriptValue value) const {
    const ListBox* l = listBox(value, false);
    return l ? static_cast<int32_t>(l->count) : 0;
}

ScriptValue ValueStore::itemAt(ScriptValue container, int32_t position) const {
    const ListBox* l = listBox(container, false);
    if (!l || position < 1 || static_cast<uint32_t>(position) > l->count) return ScriptValue{};
    const auto at = static_cast<uint32_t>(position);
    return l->type == typePropertyList ? l->slots[size_t{2} * at - 1] : l->slots[at - 1];
}

ScriptValue ValueStore::nameAt(ScriptValue propertyList, int32_t position) const {
    const ListBox* l = listBox(propertyList, true);
    if (!l || position < 1 || static_cast<uint32_t>(position) > l->count) return ScriptValue{};
    return l->slots[size_t{2} * (static_cast<uint32_t>(position) - 1)];
}

Symbol ValueStore::symbolOf(ScriptValue value) const {
    return value.opaque[0] == tagSymbol ? static_cast<Symbol>(value.opaque[1]) : -1;
}

std::string ValueStore::symbolName(Symbol symbol) const {
    if (symbol < 0 || static_cast<size_t>(symbol) >= symbols_.size()) return {};
    return std::string(symbols_.name(static_cast<size_t>(symbol)));
}

}  // namespace tarvex::standalone
