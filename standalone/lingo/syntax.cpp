// The script's tree outside the parser: the bytes of its names and texts,
// the lines a statement spans and its notes, and the lines of the script's
// text, found when first asked for.
#include <algorithm>
#include <cstring>

#include "syntax.h"

namespace tarvex::lingo {

std::string_view CharArena::copy(std::string_view text) {
    constexpr size_t chunkBytes = size_t{16} << 10;
    if (text.empty()) return {};
    char* at = nullptr;
    if (text.size() > chunkBytes / 4) {
        // A long text takes a chunk of its own, before the one being filled.
        chunks_.insert(chunks_.end() - (chunks_.empty() ? 0 : 1), std::make_unique_for_overwrite<char[]>(text.size()));
        at = (chunks_.size() > 1 ? chunks_.end() - 2 : chunks_.end() - 1)->get();
    } else {
        if (text.size() > freeBytes_) {
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunkBytes));
            free_ = chunks_.back().get();
            freeBytes_ = chunkBytes;
        }
        at = free_;
        free_ += text.size();
        freeBytes_ -= text.size();
    }
    std::memcpy(at, text.data(), text.size());
    return {at, text.size()};
}

int32_t Tree::lastLine(uint32_t statement) const {
    const Stmt& s = statements[statement];
    if (s.kind == StmtKind::ifThen || s.kind == StmtKind::caseOf || s.kind == StmtKind::repeatWith ||
        s.kind == StmtKind::repeatIn || s.kind == StmtKind::repeatWhile)
        return blocks[s.target].lastLine;
    const Notes* n = notesOf(statement);
    return n ? n->lastLine : s.line;
}

const Notes* Tree::notesOf(uint32_t statement) const {
    if (!(statements[statement].flags & hasNotes)) return nullptr;
    const auto found = std::lower_bound(notes.begin(), notes.end(), statement,
                                        [](const Notes& n, uint32_t s) { return n.statement < s; });
    return found != notes.end() && found->statement == statement ? &*found : nullptr;
}

std::string Program::sourceOf(int from, int to) const {
    // Where each line lies is found once, when first asked.
    if (lines.empty()) {
        size_t i = 0;
        for (;;) {
            size_t stop = source.find_first_of("\r\n", i);
            if (stop == std::string::npos) stop = source.size();
            lines.emplace_back(i, stop - i);
            if (stop == source.size()) break;
            i = stop + ((source[stop] == '\r' && stop + 1 < source.size() && source[stop + 1] == '\n') ? 2 : 1);
        }
    }
    std::string text;
    for (int n = from; n <= to; ++n) {
        const int at = n - firstLine;
        if (at < 0 || at >= static_cast<int>(lines.size())) continue;
        const auto& line = lines[static_cast<size_t>(at)];
        text.append(source, line.first, line.second);
        text += '\n';
    }
    return text;
}

}  // namespace tarvex::lingo
