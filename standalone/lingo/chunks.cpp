// Chunk expressions: where the chars, words, items and lines of a text lie,
// reading a chunk (`word 2 of line 3 of s`), putting a value into, after or
// before one, and deleting one.
#include "chunks.h"

#include <algorithm>
#include <cmath>

#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

std::vector<Span> chunksOf(const std::string& text, const std::string& kind, const std::string& delimiter,
                           Charset charset) {
    std::vector<Span> spans;
    const size_t n = text.size();
    if (kind == "char") {
        spans.reserve(n);
        for (size_t i = 0, length = 0; i < n; i += length) {
            characterAt(charset, text, i, length);
            spans.push_back({i, i + length});
        }
        return spans;
    }
    if (n == 0) return spans;
    if (kind == "word") {
        auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        size_t i = 0;
        while (i < n) {
            while (i < n && space(text[i])) ++i;
            if (i == n) break;
            const size_t start = i;
            while (i < n && !space(text[i])) ++i;
            spans.push_back({start, i});
        }
        return spans;
    }
    size_t start = 0;
    if (kind == "item") {
        for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, start)) {
            spans.push_back({start, at});
            start = at + delimiter.size();
        }
        spans.push_back({start, n});
        return spans;
    }
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            spans.push_back({start, i});
            if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) spans.push_back({start, n});
    return spans;
}

bool chunkSpan(const std::string& text, Span within, const std::string& kind, const std::string& delimiter,
               Charset charset, int64_t first, int64_t last, Span& out) {
    const std::string part = text.substr(within.start, within.end - within.start);
    const std::vector<Span> spans = chunksOf(part, kind, delimiter, charset);
    if (first < 1 || first > static_cast<int64_t>(spans.size())) return false;
    last = std::clamp<int64_t>(last, first, static_cast<int64_t>(spans.size()));
    out = {within.start + spans[static_cast<size_t>(first - 1)].start,
           within.start + spans[static_cast<size_t>(last - 1)].end};
    return true;
}

namespace {

bool isWordSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A chunk kind's word, from its letter in the tree.
const std::string& chunkName(char kind) {
    static const std::string names[] = {"char", "word", "item", "line"};
    return names[kind == 'c' ? 0 : kind == 'w' ? 1 : kind == 'i' ? 2 : 3];
}

}  // namespace

size_t ChunkWalker::endOf(size_t start) const {
    const size_t n = text_.size();
    switch (kind_) {
        case 'c': {
            if (static_cast<unsigned char>(text_[start]) < 0x80) return start + 1;
            size_t length = 1;
            characterAt(charset_, text_, start, length);
            return start + length;
        }
        case 'w': {
            size_t i = start;
            while (i < n && !isWordSpace(text_[i])) ++i;
            return i;
        }
        case 'i': {
            const size_t at = text_.find(delimiter_, start);
            return at == std::string_view::npos ? n : at;
        }
        default: {
            const size_t at = text_.find_first_of("\r\n", start);
            return at == std::string_view::npos ? n : at;
        }
    }
}

bool ChunkWalker::first(Span& chunk) const {
    const size_t n = text_.size();
    size_t start = 0;
    if (kind_ == 'w')
        while (start < n && isWordSpace(text_[start])) ++start;
    if (start >= n) return false;
    chunk = {start, endOf(start)};
    return true;
}

bool ChunkWalker::next(Span& chunk) const {
    const size_t n = text_.size();
    size_t start = chunk.end;
    switch (kind_) {
        case 'c':
            break;
        case 'w':
            while (start < n && isWordSpace(text_[start])) ++start;
            break;
        case 'i':
            // An item ends at a delimiter or at the end; after a last
            // delimiter comes one more, empty, item.
            if (start == n) return false;
            chunk = {start + delimiter_.size(), endOf(start + delimiter_.size())};
            return true;
        default:
            if (start == n) return false;
            start += text_[start] == '\r' && start + 1 < n && text_[start + 1] == '\n' ? 2 : 1;
            break;
    }
    if (start >= n) return false;
    chunk = {start, endOf(start)};
    return true;
}

// --- Chunk expressions.

// A chunk's bounds as numbers, the way they select: positions are truncated
// toward zero; a first position below 1 selects the whole text; a last
// position of 0 means no range; a last position before the first selects
// nothing.
struct Interpreter::ChunkBounds {
    int64_t first = 1;
    int64_t last = 1;
    bool whole() const { return first < 1; }
    bool reversed() const { return !whole() && last < first; }
};

Interpreter::ChunkBounds Interpreter::chunkBounds(const Expr& c) {
    auto position = [&](ExprRef b) {
        const Value v = evaluate(b);
        if (v.kind() == Value::Kind::integer) return std::max<int64_t>(v.asInteger(), -1);
        bool isFloat = false;
        const double n = std::trunc(numberOf(v, isFloat));
        if (std::isnan(n)) return int64_t{0};
        return static_cast<int64_t>(std::clamp(n, -1.0, 4294967296.0));
    };
    ChunkBounds bounds;
    bounds.first = position(c.a);
    bounds.last = c.b != noExpr ? position(c.b) : bounds.first;
    if (bounds.last == 0) bounds.last = bounds.first;
    return bounds;
}

Value Interpreter::chunk(const Expr& e) {
    const Value source = evaluate(e.kind == ExprKind::chunk ? e.c : e.a);
    // A text is read where it lies; anything else as its text.
    const std::string copied = source.isText() ? std::string() : textOf(source);
    const std::string_view text = source.isText() ? host_.textView(source.host()) : std::string_view(copied);
    const std::string& delimiter = itemDelimiter_;
    const char kind = e.chunk;
    const ChunkWalker walker(text, kind, delimiter, charset_);
    // In an 8-bit set a char is a byte, found where it lies.
    const bool bytes = kind == 'c' && charset_ != Charset::utf8;
    Span span;
    if (e.kind == ExprKind::chunkCount) {
        size_t count = 0;
        if (kind == 'c')
            count = charactersIn(source, text);
        else
            for (bool more = walker.first(span); more; more = walker.next(span)) ++count;
        return Value::integer(static_cast<int32_t>(std::min<size_t>(count, INT32_MAX)));
    }
    if (e.kind == ExprKind::lastChunk) {
        if (!walker.first(span)) return makeText("");
        if (bytes)
            span = {text.size() - 1, text.size()};
        else
            for (Span after = span; walker.next(after);) span = after;
        return makeText(text.substr(span.start, span.end - span.start));
    }
    const ChunkBounds bounds = chunkBounds(e);
    if (bounds.whole()) return source.isText() ? source : makeText(text);
    if (bounds.reversed()) return makeText("");
    const int64_t first = bounds.first;
    const int64_t last = bounds.last;
    if (bytes) {
        if (first > static_cast<int64_t>(text.size())) return makeText("");
        const auto end = static_cast<size_t>(std::min<int64_t>(last, static_cast<int64_t>(text.size())));
        return makeText(text.substr(static_cast<size_t>(first - 1), end - static_cast<size_t>(first - 1)));
    }
    // Chunk by chunk from the first, or on from where the last lookup in the
    // same text stopped, so a loop over `line i of s` reads the text once.
    int64_t at = 1;
    ChunkPlace& place = chunkPlace_;
    if (source.isText() && place.kind == kind && place.delimiter == delimiter && place.index <= first &&
        place.text.same(source)) {
        at = place.index;
        span = place.span;
    } else if (!walker.first(span)) {
        return makeText("");
    }
    for (; at < first; ++at)
        if (!walker.next(span)) return makeText("");
    if (source.isText()) {
        place.text = source;
        place.kind = kind;
        if (place.delimiter != delimiter) place.delimiter = delimiter;
        place.index = first;
        place.span = span;
    }
    const size_t start = span.start;
    for (int64_t more = first; more < last && walker.next(span); ++more) {
    }
    return makeText(text.substr(start, span.end - start));
}

// Where a chunk target (char 2 of s, word 1 of line 3 of s, the last item of
// s) lies in its variable's text. With `create`, a chunk past the end is
// made: items and lines by adding delimiters, chars by padding with spaces up
// to its place, words at the very end; a reversed range is the empty place
// where its first chunk starts. Without `create`, false when the chunk is not
// there. `root` is the variable.
bool Interpreter::locateChunk(ExprRef target, std::string& text, Span& span, bool create, const Expr*& root) {
    std::vector<const Expr*> chunks;
    root = &node(target);
    while (root->kind == ExprKind::chunk || root->kind == ExprKind::lastChunk) {
        chunks.push_back(root);
        root = &node(root->kind == ExprKind::chunk ? root->c : root->a);
    }
    const Value& existing = variable(root->b);
    text = existing.isAbsent() ? std::string() : textOf(existing);
    const std::string& delimiter = itemDelimiter_;
    span = {0, text.size()};
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
        const Expr& c = **it;
        const std::string& kind = chunkName(c.chunk);
        const std::string part = text.substr(span.start, span.end - span.start);
        const auto count = static_cast<int64_t>(chunksOf(part, kind, delimiter, charset_).size());
        ChunkBounds bounds;
        if (c.kind == ExprKind::chunk) {
            bounds = chunkBounds(c);
        } else {
            // The last of none is the first, still to be made.
            bounds.first = bounds.last = std::max<int64_t>(count, 1);
        }
        if (bounds.whole()) continue;
        const bool reversed = bounds.reversed();
        if (reversed) {
            if (!create) return false;
            bounds.last = bounds.first;
        }
        Span next;
        if (chunkSpan(text, span, kind, delimiter, charset_, bounds.first, bounds.last, next)) {
            span = reversed ? Span{next.start, next.start} : next;
            continue;
        }
        if (!create) return false;
        int64_t marks = 0;
        std::string mark;
        if (kind == "item" || kind == "line") {
            mark = kind == "item" ? delimiter : "\r";
            const bool endsOpen = kind == "line" && !part.empty() && (part.back() == '\r' || part.back() == '\n');
            marks = part.empty() ? bounds.first - 1 : bounds.first - count - (endsOpen ? 1 : 0);
        } else if (kind == "char") {
            mark = " ";
            marks = bounds.first - 1 - count;
        }
        marks = std::max<int64_t>(marks, 0);
        if (static_cast<uint64_t>(marks) * mark.size() + text.size() > limits_.maxTextBytes)
            throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
        std::string padding;
        for (int64_t k = 0; k < marks; ++k) padding += mark;
        text.insert(span.end, padding);
        span = {span.end + padding.size(), span.end + padding.size()};
    }
    return true;
}

// put VALUE into/after/before VARIABLE, or a chunk of one.
void Interpreter::putInto(const Stmt& s) {
    Value value = evaluate(s.value);
    const Expr& target = node(s.target);
    const bool into = !(s.flags & (putAfter | putBefore));
    if (target.kind == ExprKind::name && into) {
        variable(target.b) = std::move(value);
        return;
    }
    const std::string piece = textOf(value);
    // put x after s, where s alone holds its text: appended where it lies.
    if (target.kind == ExprKind::name && (s.flags & putAfter)) {
        Value& slot = variable(target.b);
        if (slot.isText()) {
            const size_t length = host_.textView(slot.host()).size();
            if (length + piece.size() > limits_.maxTextBytes)
                throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
            forgetChunkPlace(slot);
            ScriptValue text = slot.host();
            if (host_.appendInPlace(text, piece)) {
                slot.moved(text);
                return;
            }
        }
    }
    std::string text;
    Span span;
    const Expr* root = nullptr;
    locateChunk(s.target, text, span, true, root);
    std::string result;
    if (into)
        result = text.substr(0, span.start) + piece + text.substr(span.end);
    else if (s.flags & putAfter)
        result = text.substr(0, span.end) + piece + text.substr(span.end);
    else
        result = text.substr(0, span.start) + piece + text.substr(span.start);
    variable(root->b) = makeText(result);
}

// delete CHUNK of VARIABLE: the chunk goes; an item or a line takes the
// delimiter after it (before it, for the last one) along, a word the spaces
// after it.
void Interpreter::deleteChunk(const Stmt& s) {
    std::string text;
    Span span;
    const Expr* root = nullptr;
    if (!locateChunk(s.target, text, span, false, root)) return;
    const std::string& kind = chunkName(node(s.target).chunk);
    if (kind == "item") {
        const std::string& mark = itemDelimiter_;
        if (text.compare(span.end, mark.size(), mark) == 0)
            span.end += mark.size();
        else if (span.start >= mark.size() && text.compare(span.start - mark.size(), mark.size(), mark) == 0)
            span.start -= mark.size();
    } else if (kind == "line") {
        if (span.end < text.size() && (text[span.end] == '\r' || text[span.end] == '\n')) {
            span.end += text.compare(span.end, 2, "\r\n") == 0 ? 2 : 1;
        } else if (span.start > 0 && (text[span.start - 1] == '\r' || text[span.start - 1] == '\n')) {
            span.start -= span.start > 1 && text.compare(span.start - 2, 2, "\r\n") == 0 ? 2 : 1;
        }
    } else if (kind == "word") {
        auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (span.end < text.size() && space(text[span.end])) ++span.end;
    }
    variable(root->b) = makeText(text.substr(0, span.start) + text.substr(span.end));
}

size_t Interpreter::charactersIn(const Value& value, std::string_view text) {
    // In an 8-bit set a character is a byte; only a text the host holds can
    // be remembered.
    if (charset_ != Charset::utf8 || !value.isText()) return characterCount(charset_, text);
    CharacterPlace& place = characterPlaceOf(value);
    if (place.count == SIZE_MAX) place.count = characterCount(charset_, text);
    return place.count;
}

size_t Interpreter::characterStart(const Value& value, std::string_view text, size_t index) {
    if (charset_ != Charset::utf8 || !value.isText()) return characterOffset(charset_, text, index);
    CharacterPlace& place = characterPlaceOf(value);
    const bool onward = place.index <= index;
    place.byte = characterOffsetFrom(charset_, text, onward ? place.index : 0, onward ? place.byte : 0, index);
    place.index = index;
    return place.byte;
}

}  // namespace tarvex::lingo
