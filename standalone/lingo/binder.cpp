// Binding a script's names once, when it is read: each variable to a slot
// (a handler's parameters and locals in its frame, globals in one table),
// each call site to the handler slot, built-in and method of its name. A
// handler may be defined after the call sites that name it: they keep its
// slot, which it fills. A name is global throughout a handler that declares
// it anywhere in its body, or that a `global` line outside the handlers
// declares. The walks keep their own stacks: nesting costs no machine stack.
#include <unordered_set>

#include "interpreter.h"

namespace tarvex::lingo {

const BuiltinRow* findBuiltin(const std::string& key);

struct Interpreter::Binder {
    Interpreter& in;
    const Handler* handler;  // null at the top level, where every variable is global
    std::unordered_map<std::string, uint32_t> locals;
    std::unordered_set<std::string> globals;

    void variable(const std::string& key, Binding& bound) {
        if (!handler || globals.count(key)) {
            bound.scope = Scope::global;
            bound.slot = in.globalSlot(key);
            return;
        }
        const auto placed = locals.emplace(key, static_cast<uint32_t>(handler->slotNames.size()));
        if (placed.second) handler->slotNames.push_back(key);
        bound.scope = Scope::local;
        bound.slot = placed.first->second;
    }

    void callee(const std::string& key, Binding& bound) {
        if (handler && (key == "param" || key == "paramcount")) handler->readsArguments = true;
        bound.handler = in.handlerSlot(key);
        bound.builtin = findBuiltin(key);
        bound.method = in.methods_ ? in.methods_->find(key) : nullptr;
    }

    void expression(const Expr* root) {
        std::vector<const Expr*> pending{root};
        while (!pending.empty()) {
            const Expr* e = pending.back();
            pending.pop_back();
            switch (e->kind) {
                case ExprKind::name:
                    variable(e->key, e->bound);
                    callee(e->key, e->bound);
                    break;
                case ExprKind::call:
                case ExprKind::dotCall:
                    callee(e->key, e->bound);
                    break;
                case ExprKind::theProperty:
                    if (handler && e->key == "paramcount") handler->readsArguments = true;
                    break;
                case ExprKind::dotName:
                    if (e->key == "count" || e->key == "length" || e->key == "ilk") callee(e->key, e->bound);
                    break;
                case ExprKind::text:
                    // Made once, when first used.
                    e->bound.scope = Scope::literal;
                    e->bound.slot = static_cast<uint32_t>(in.literals_.size());
                    in.literals_.push_back(Value::absent());
                    break;
                default:
                    break;
            }
            for (const auto& operand : e->operands)
                if (operand) pending.push_back(operand.get());
        }
    }

    void statements(const std::vector<Stmt>& root) {
        std::vector<const std::vector<Stmt>*> pending{&root};
        while (!pending.empty()) {
            const std::vector<Stmt>& block = *pending.back();
            pending.pop_back();
            for (const Stmt& s : block) {
                for (const Expr* e : {s.value.get(), s.limit.get(), s.target.get()})
                    if (e) expression(e);
                if (s.kind == StmtKind::repeatWith || s.kind == StmtKind::repeatIn) variable(s.name, s.bound);
                if (s.kind == StmtKind::assign) s.appends = appends(s);
                for (const Clause& clause : s.clauses) {
                    if (clause.condition) expression(clause.condition.get());
                    for (const ExprPtr& v : clause.values) expression(v.get());
                    pending.push_back(&clause.body);
                }
                pending.push_back(&s.body);
                pending.push_back(&s.orElse);
            }
        }
    }

    // Whether an assignment reads s = s & x ... with only & and &&.
    static bool appends(const Stmt& s) {
        const Expr& target = *s.target;
        const Expr& value = *s.value;
        if (target.kind != ExprKind::name || value.kind != ExprKind::chain) return false;
        const Expr& first = *value.operands[0];
        if (first.kind != ExprKind::name || first.key != target.key) return false;
        for (const Op op : value.ops)
            if (op != Op::concat && op != Op::concatSpace) return false;
        return true;
    }

    // The names a handler's `global` lines declare, wherever they stand.
    void declaredGlobals(const std::vector<Stmt>& root) {
        std::vector<const std::vector<Stmt>*> pending{&root};
        while (!pending.empty()) {
            const std::vector<Stmt>& block = *pending.back();
            pending.pop_back();
            for (const Stmt& s : block) {
                if (s.kind == StmtKind::global) globals.insert(s.names.begin(), s.names.end());
                for (const Clause& clause : s.clauses) pending.push_back(&clause.body);
                pending.push_back(&s.body);
                pending.push_back(&s.orElse);
            }
        }
    }
};

HandlerSlot* Interpreter::handlerSlot(const std::string& key) {
    auto& slot = handlers_[key];
    if (!slot) slot = std::make_unique<HandlerSlot>();
    return slot.get();
}

uint32_t Interpreter::globalSlot(const std::string& key) {
    const auto placed = globalIndex_.emplace(key, static_cast<uint32_t>(globals_.size()));
    if (placed.second) {
        globals_.push_back(Value::absent());
        globalNames_.push_back(key);
    }
    return placed.first->second;
}

void Interpreter::bindHandler(const Handler& handler) {
    if (handler.boundBy == this) return;
    Binder binder{*this, &handler, {}, {}};
    binder.globals.insert(handler.scriptGlobals.begin(), handler.scriptGlobals.end());
    binder.declaredGlobals(handler.body);
    handler.slotNames.clear();
    handler.readsArguments = false;
    // The parameters take the first slots, in order; a name given twice
    // names the first.
    for (const std::string& parameter : handler.parameters) {
        binder.locals.emplace(parameter, static_cast<uint32_t>(handler.slotNames.size()));
        handler.slotNames.push_back(parameter);
    }
    binder.statements(handler.body);
    handler.boundBy = this;
}

void Interpreter::bind(const Program& program) {
    Binder binder{*this, nullptr, {}, {}};
    binder.statements(program.statements);
}

void Interpreter::bindExpression(const Expr& expression) {
    Binder binder{*this, nullptr, {}, {}};
    binder.expression(&expression);
}

}  // namespace tarvex::lingo
