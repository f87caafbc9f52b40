// Chunk expressions: where the chars, words, items and lines of a text lie,
// reading a chunk (`word 2 of line 3 of s`), putting a value into, after or
// before one, and deleting one.
#include "chunks.h"

#include <algorithm>
#include <cmath>

#include "interpreter.h"
#include "values.h"

namespace tarvex::lingo {

std::vector<Span> chunksOf(const std::string& text, const std::string& kind, char delimiter) {
    std::vector<Span> spans;
    const size_t n = text.size();
    if (kind == "char") {
        spans.reserve(n);
        for (size_t i = 0; i < n; ++i) spans.push_back({i, i + 1});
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
    for (size_t i = 0; i < n; ++i) {
        if (kind == "item" ? text[i] == delimiter : (text[i] == '\r' || text[i] == '\n')) {
            spans.push_back({start, i});
            if (kind == "line" && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (kind == "item" || start < n) spans.push_back({start, n});
    return spans;
}

bool chunkSpan(const std::string& text, Span within, const std::string& kind, char delimiter, int64_t first,
               int64_t last, Span& out) {
    const std::string part = text.substr(within.start, within.end - within.start);
    const std::vector<Span> spans = chunksOf(part, kind, delimiter);
    if (first < 1 || first > static_cast<int64_t>(spans.size())) return false;
    last = std::clamp<int64_t>(last, first, static_cast<int64_t>(spans.size()));
    out = {within.start + spans[static_cast<size_t>(first - 1)].start,
           within.start + spans[static_cast<size_t>(last - 1)].end};
    return true;
}

namespace {

bool isWordSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

size_t ChunkWalker::endOf(size_t start) const {
    const size_t n = text_.size();
    switch (kind_) {
        case 'c':
            return start + 1;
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
            chunk = {start + 1, endOf(start + 1)};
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

Value Interpreter::chunk(const Expr& e) {
    const Value source = evaluate(*e.operands.back());
    // A text is read where it lies; anything else as its text.
    const std::string copied = source.isText() ? std::string() : textOf(source);
    const std::string_view text = source.isText() ? host_.textView(source.host()) : std::string_view(copied);
    const char delimiter = itemDelimiter_[0];
    const char kind = e.key[0];
    const ChunkWalker walker(text, kind, delimiter);
    Span span;
    if (e.kind == ExprKind::chunkCount) {
        size_t count = 0;
        if (kind == 'c')
            count = text.size();
        else
            for (bool more = walker.first(span); more; more = walker.next(span)) ++count;
        return Value::integer(static_cast<int32_t>(std::min<size_t>(count, INT32_MAX)));
    }
    if (e.kind == ExprKind::lastChunk) {
        if (!walker.first(span)) return makeText("");
        if (kind == 'c')
            span = {text.size() - 1, text.size()};
        else
            for (Span after = span; walker.next(after);) span = after;
        return makeText(text.substr(span.start, span.end - span.start));
    }
    auto bound = [&](const Expr& b) {
        const Value v = evaluate(b);
        bool isFloat = false;
        const double n = numberOf(v, isFloat);
        if (std::isnan(n)) return int64_t{0};
        return static_cast<int64_t>(std::clamp(std::round(n), -1.0, 4294967296.0));
    };
    const int64_t first = bound(*e.operands[0]);
    const int64_t last = std::max(e.operands[1] ? bound(*e.operands[1]) : first, first);
    if (first < 1) return makeText("");
    if (kind == 'c') {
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
    if (source.isText()) place = {source, kind, delimiter, first, span};
    const size_t start = span.start;
    for (int64_t more = first; more < last && walker.next(span); ++more) {
    }
    return makeText(text.substr(start, span.end - start));
}

// Where a chunk target (char 2 of s, word 1 of line 3 of s, the last item of
// s) lies in its variable's text. With `create`, a chunk past the end is
// made: items and lines by adding delimiters, chars and words at the end;
// without, false when it is not there. `root` is the variable.
bool Interpreter::locateChunk(const Expr& target, std::string& text, Span& span, bool create, const Expr*& root) {
    std::vector<const Expr*> chunks;
    root = &target;
    while (root->kind == ExprKind::chunk || root->kind == ExprKind::lastChunk) {
        chunks.push_back(root);
        root = root->operands.back().get();
    }
    const Value& existing = variable(root->bound);
    text = existing.isAbsent() ? std::string() : textOf(existing);
    const char delimiter = itemDelimiter_[0];
    span = {0, text.size()};
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
        const Expr& c = **it;
        const std::string part = text.substr(span.start, span.end - span.start);
        const auto count = static_cast<int64_t>(chunksOf(part, c.key, delimiter).size());
        int64_t first = count, last = count;
        if (c.kind == ExprKind::chunk) {
            bool isFloat = false;
            const double firstNumber = numberOf(evaluate(*c.operands[0]), isFloat);
            const double lastNumber = c.operands[1] ? numberOf(evaluate(*c.operands[1]), isFloat) : firstNumber;
            if (!(firstNumber >= 1 && firstNumber <= 1e6) || !(lastNumber >= -1e9 && lastNumber <= 1e9))
                throw ScriptError{c.key + " " + textOf(evaluate(*c.operands[0])) + " is out of range"};
            first = static_cast<int64_t>(firstNumber);
            last = static_cast<int64_t>(lastNumber);
        }
        Span next;
        if (chunkSpan(text, span, c.key, delimiter, first, last, next)) {
            span = next;
            continue;
        }
        if (!create) return false;
        std::string padding;
        if (c.key == "item" || c.key == "line") {
            const char mark = c.key == "item" ? delimiter : '\r';
            const bool endsOpen = c.key == "line" && !part.empty() && (part.back() == '\r' || part.back() == '\n');
            const int64_t marks = part.empty() ? first - 1 : first - count - (endsOpen ? 1 : 0);
            padding.assign(static_cast<size_t>(std::max<int64_t>(marks, 0)), mark);
        } else if (c.key == "word" && !part.empty()) {
            padding = " ";
        }
        if (text.size() + padding.size() > limits_.maxTextBytes)
            throw ScriptError{"the text would be longer than " + std::to_string(limits_.maxTextBytes) + " bytes"};
        text.insert(span.end, padding);
        span = {span.end + padding.size(), span.end + padding.size()};
    }
    return true;
}

// put VALUE into/after/before VARIABLE, or a chunk of one.
void Interpreter::putInto(const Stmt& s) {
    Value value = evaluate(*s.value);
    if (s.target->kind == ExprKind::name && s.op == "into") {
        variable(s.target->bound) = std::move(value);
        return;
    }
    const std::string piece = textOf(value);
    // put x after s, where s alone holds its text: appended where it lies.
    if (s.target->kind == ExprKind::name && s.op == "after") {
        Value& slot = variable(s.target->bound);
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
    locateChunk(*s.target, text, span, true, root);
    std::string result;
    if (s.op == "into")
        result = text.substr(0, span.start) + piece + text.substr(span.end);
    else if (s.op == "after")
        result = text.substr(0, span.end) + piece + text.substr(span.end);
    else
        result = text.substr(0, span.start) + piece + text.substr(span.start);
    variable(root->bound) = makeText(result);
}

// delete CHUNK of VARIABLE: the chunk goes, and for an item, a line or a
// word the delimiter after it (before it, for the last one) goes with it.
void Interpreter::deleteChunk(const Stmt& s) {
    std::string text;
    Span span;
    const Expr* root = nullptr;
    if (!locateChunk(*s.target, text, span, false, root)) return;
    const std::string& kind = s.target->key;
    if (kind == "item" || kind == "line") {
        auto isMark = [&](char c) { return kind == "item" ? c == itemDelimiter_[0] : (c == '\r' || c == '\n'); };
        if (span.end < text.size() && isMark(text[span.end])) {
            span.end +=
                (kind == "line" && text[span.end] == '\r' && span.end + 1 < text.size() && text[span.end + 1] == '\n')
                    ? 2
                    : 1;
        } else if (span.start > 0 && isMark(text[span.start - 1])) {
            --span.start;
            if (kind == "line" && span.start > 0 && text[span.start] == '\n' && text[span.start - 1] == '\r')
                --span.start;
        }
    } else if (kind == "word") {
        auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        const size_t end = span.end;
        while (span.end < text.size() && space(text[span.end])) ++span.end;
        if (span.end == text.size() || end == span.end)
            while (span.start > 0 && space(text[span.start - 1])) --span.start;
    }
    variable(root->bound) = makeText(text.substr(0, span.start) + text.substr(span.end));
}

}  // namespace tarvex::lingo
