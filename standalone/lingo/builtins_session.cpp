// The session's built-ins: the running handler's arguments, the timer, alert,
// halt, abort and nothing.
#include "builtins.h"

namespace tarvex::lingo {

std::vector<Interpreter::Builtins::Entry> Interpreter::Builtins::sessionEntries() {
    using B = Builtins;
    return {
        {"paramcount", "paramCount()", 0, 0,
         [](Interpreter& in, const Entry&, Args&) {
             if (in.frames_.empty()) return B::integer(0);
             return B::integer(static_cast<int32_t>(in.frames_.back().argumentCount));
         }},
        {"param", "param(position)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             const int64_t at = B::whole(in, e, a, 0);
             if (in.frames_.empty() || at < 1 || at > static_cast<int64_t>(in.frames_.back().argumentCount))
                 return B::none();
             return in.stack_[in.frames_.back().arguments + static_cast<size_t>(at - 1)];
         }},
        {"starttimer", "startTimer()", 0, 0,
         [](Interpreter& in, const Entry&, Args&) {
             in.timerStart_ = in.clock().milliseconds;
             return B::none();
         }},
        // The message goes to standard error, where a dialog box would stand,
        // and the script goes on.
        {"alert", "alert(message)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             in.out_.flush();
             in.errors_ << visibleText(in.charset_, "alert: " + in.textOf(a[0]), false) << '\n';
             in.errors_.flush();
             return B::none();
         }},
        // Leaves every handler on the way up and stops the movie.
        {"halt", "halt()", 0, 0, [](Interpreter&, const Entry&, Args&) -> Value { throw Halted{}; }},
        // Leaves every handler on the way up; the movie goes on.
        {"abort", "abort()", 0, 0, [](Interpreter&, const Entry&, Args&) -> Value { throw Aborted{}; }},
        {"nothing", "nothing()", 0, 0, [](Interpreter&, const Entry&, Args&) { return B::none(); }},
    };
}

}  // namespace tarvex::lingo
