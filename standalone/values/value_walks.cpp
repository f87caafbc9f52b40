// The walks over whole values: copying, printing and comparing lists nested
// however deep, each with a stack of its own rather than recursion, and safe
// on lists that hold themselves.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "values/value_boxes.h"
#include "values/value_store.h"

namespace tarvex::standalone {

ScriptValue ValueStore::duplicate(ScriptValue value) {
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
        to->sorted = from->sorted;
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

void appendFloat(std::string& out, double number, int decimals) {
    if (std::isnan(number)) {
        out += "NAN";
    } else if (std::isinf(number)) {
        out += number > 0 ? "INF" : "-INF";
    } else {
        // As Director shows a float: to 15 significant digits, then with
        // that many decimals (pi to 15 is 3.141592653589790).
        char digits[32];
        const int length = std::snprintf(digits, sizeof digits, "%.15g", number);
        double shown = number;
        if (length > 0 && static_cast<size_t>(length) < sizeof digits) std::from_chars(digits, digits + length, shown);
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 15), shown);
        out += buffer;
    }
}

std::string ValueStore::literal(ScriptValue value) const {
    std::string out;
    WalkFault fault = WalkFault::none;
    literal(value, out, WalkLimits{}, fault);
    return out;
}

bool ValueStore::literal(ScriptValue value, std::string& out, const WalkLimits& limits, WalkFault& fault) const {
    // The lists being printed, each with the slot to print next.
    struct Open {
        ListBox* list;
        size_t next;
    };
    std::vector<Open> open;
    auto print = [&](ScriptValue v) {
        if (out.size() > limits.maxBytes) {
            fault = WalkFault::tooLarge;
            return false;
        }
        switch (typeOf(v)) {
            case typeInteger:
                out += std::to_string(static_cast<int32_t>(v.opaque[1]));
                return true;
            case typeSymbol:
                out += '#';
                out += symbolName(static_cast<Symbol>(v.opaque[1]));
                return true;
            case typeFloat:
                appendFloat(out, static_cast<const FloatBox*>(box(v))->number, limits.floatDecimals);
                return true;
            case typeString: {
                const auto* t = static_cast<const TextBox*>(box(v));
                out += '"';
                out.append(t->text, t->length);
                out += '"';
                return true;
            }
            case typeList:
            case typePropertyList: {
                ListBox* l = static_cast<ListBox*>(box(v));
                if (l->onPath) {
                    out += "[...]";
                } else if (l->count == 0 && l->type == typePropertyList) {
                    out += "[:]";
                } else if (open.size() >= limits.maxDepth) {
                    fault = WalkFault::tooDeep;
                    return false;
                } else if (l->count == 0) {
                    out += "[]";
                } else {
                    out += '[';
                    open.push_back({l, 0});
                    l->onPath = 1;
                }
                return true;
            }
            default:
                out += "<Void>";
                return true;
        }
    };
    bool done = true;
    try {
        done = print(value);
        while (done && !open.empty()) {
            Open& o = open.back();
            if (o.next == o.list->used()) {
                out += ']';
                o.list->onPath = 0;
                open.pop_back();
                continue;
            }
            const size_t slot = o.next++;
            if (slot > 0) out += o.list->type == typePropertyList && slot % 2 == 1 ? ": " : ", ";
            done = print(o.list->slots[slot]);
        }
    } catch (...) {
        for (const Open& o : open) o.list->onPath = 0;
        throw;
    }
    for (const Open& o : open) o.list->onPath = 0;
    return done;
}

namespace {

// Exact equality of two values that are not both lists: kinds and contents.
bool exactlyEqual(const void*, const ValueStore& store, ScriptValue u, ScriptValue v) {
    const int32_t type = store.typeOf(u);
    if (type != store.typeOf(v)) return false;
    switch (type) {
        case typeFloat:
            return store.floatOf(u) == store.floatOf(v);
        case typeString:
            return store.textView(u) == store.textView(v);
        default:
            // Integers and symbols are equal only as the same value.
            return isVoid(u) && isVoid(v);
    }
}

}  // namespace

bool ValueStore::equal(ScriptValue a, ScriptValue b) const {
    WalkFault fault = WalkFault::none;
    return equal(a, b, exactlyEqual, nullptr, WalkLimits{}, fault);
}

bool ValueStore::equal(ScriptValue a, ScriptValue b, LeafEqual leaf, const void* context, const WalkLimits& limits,
                       WalkFault& fault) const {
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
    uint64_t items = 0;
    enum Outcome { differ, alike, descend, stop };
    auto compare = [&](ScriptValue u, ScriptValue v) {
        if (same(u, v)) return alike;
        if (++items > limits.maxItems) {
            fault = WalkFault::tooLarge;
            return stop;
        }
        ListBox* l = listBox(u, false);
        const ListBox* m = listBox(v, false);
        if (!l || !m || l->type != m->type || l->count != m->count) return leaf(context, *this, u, v) ? alike : differ;
        if (l->count == 0) return alike;
        if (path.size() >= limits.maxDepth) {
            fault = WalkFault::tooDeep;
            return stop;
        }
        if (!l->onPath) {
            path.push_back({l, m, 0, true});
            l->onPath = 1;
            l->copy = const_cast<ListBox*>(m);
            return descend;
        }
        if (l->copy == m || !again.emplace(l, m).second) return alike;
        path.push_back({l, m, 0, false});
        return descend;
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
            const Outcome o = compare(p.x->slots[slot], p.y->slots[slot]);
            if (o == differ || o == stop) {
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

}  // namespace tarvex::standalone
