// Binding a script's names once, when it is read: each variable to a slot
// (a handler's parameters and locals in its frame, globals in one table),
// each call site to the handler slot, built-in and method of its name. A
// handler may be defined after the call sites that name it: they keep its
// slot, which it fills. A name is global throughout a handler that declares
// it anywhere in its body, or that a `global` line outside the handlers
// declares. The walks keep their own stacks: nesting costs no machine stack.
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "interpreter.h"

namespace tarvex::lingo {

const BuiltinRow* findBuiltin(const std::string& key);

struct Interpreter::Binder {
    Interpreter& in;
    const Tree& tree;
    const Handler* handler;  // null at the top level, where every variable is global
    // value()'s expression: its texts are made each time, not kept.
    bool transient = false;
    std::unordered_map<std::string_view, uint32_t> locals;
    std::unordered_set<std::string_view> globals;

    uint32_t variable(std::string_view key) {
        if (!handler || globals.count(key)) return globalVariable | in.globalSlot(std::string(key));
        const auto placed = locals.emplace(key, static_cast<uint32_t>(handler->slotNames.size()));
        if (placed.second) handler->slotNames.emplace_back(key);
        return localVariable | placed.first->second;
    }

    void callee(const Expr& e, std::string_view name) {
        const std::string key(name);
        if (handler && (key == "param" || key == "paramcount")) handler->readsArguments = true;
        const Tree::Callee bound{in.handlerSlot(key), findBuiltin(key), in.methods_ ? in.methods_->find(key) : nullptr};
        if (e.c == 0) {
            tree.callees.push_back(bound);
            e.c = static_cast<uint32_t>(tree.callees.size());
        } else {
            tree.callees[e.c - 1] = bound;
        }
    }

    // A target of an assignment, a put or a delete: its variable is bound,
    // but no call can reach it; the rest is read.
    void target(ExprRef root) {
        ExprRef at = root;
        while (!isInline(at)) {
            const Expr& e = tree.expr(at);
            if (e.kind == ExprKind::name) {
                e.b = variable(tree.nameOf(e).key);
                return;
            }
            if (e.kind == ExprKind::chunk) {
                expression(e.a);
                if (e.b != noExpr) expression(e.b);
                at = e.c;
            } else if (e.kind == ExprKind::lastChunk) {
                at = e.a;
            } else {
                break;
            }
        }
        expression(at);
    }

    void expression(ExprRef root) {
        if (root == noExpr) return;
        std::vector<ExprRef> pending{root};
        while (!pending.empty()) {
            const ExprRef r = pending.back();
            pending.pop_back();
            if (isInline(r)) continue;
            const Expr& e = tree.expr(r);
            switch (e.kind) {
                case ExprKind::name:
                    e.b = variable(tree.nameOf(e).key);
                    callee(e, tree.nameOf(e).key);
                    break;
                case ExprKind::call:
                case ExprKind::dotCall:
                    callee(e, tree.nameOf(e).key);
                    break;
                case ExprKind::theProperty:
                    if (handler && tree.nameOf(e).key == "paramcount") handler->readsArguments = true;
                    break;
                case ExprKind::dotName:
                    if (e.flags & countLike) callee(e, tree.nameOf(e).key);
                    break;
                case ExprKind::text:
                    // Made once, when first used.
                    if (transient) {
                        e.b = 0;
                    } else {
                        in.literals_.push_back(Value::absent());
                        e.b = static_cast<uint32_t>(in.literals_.size());
                    }
                    break;
                default:
                    break;
            }
            tree.forEachOperand(e, [&](ExprRef operand) { pending.push_back(operand); });
        }
    }

    // The statements from `begin` to `end` and every one inside them; the
    // statements of a handler standing among them are bound with it.
    void statements(uint32_t begin, uint32_t end) {
        for (uint32_t i = begin; i < end;) {
            const Stmt& s = tree.statements[i];
            if (s.kind == StmtKind::handler) {
                i = s.end;
                continue;
            }
            switch (s.kind) {
                case StmtKind::assign:
                case StmtKind::putInto:
                case StmtKind::deleteChunk:
                    target(s.target);
                    break;
                case StmtKind::ifThen:
                case StmtKind::caseOf:
                case StmtKind::repeatWith:
                case StmtKind::repeatIn:
                case StmtKind::repeatWhile: {
                    const Block& block = tree.blocks[s.target];
                    expression(block.limit);
                    if (block.variable != noExpr) target(block.variable);
                    for (uint32_t c = 0; c < block.clauseCount; ++c) {
                        const Clause& clause = tree.clauses[block.clauses + c];
                        expression(clause.condition);
                        if (clause.condition == noExpr)
                            for (uint32_t k = 0; k < tree.countOf(clause.values); ++k)
                                expression(tree.item(clause.values, k));
                    }
                    break;
                }
                default:
                    break;
            }
            if (s.kind != StmtKind::global) expression(s.value);
            ++i;
        }
    }

    // The names a handler's `global` lines declare, wherever they stand.
    void declaredGlobals(uint32_t begin, uint32_t end) {
        for (uint32_t i = begin; i < end; ++i) {
            const Stmt& s = tree.statements[i];
            if (s.kind != StmtKind::global) continue;
            for (uint32_t k = 0; k < tree.countOf(s.target); ++k)
                globals.insert(tree.names[tree.item(s.target, k)].key);
        }
    }
};

HandlerSlot* Interpreter::handlerSlot(std::string_view key) {
    const uint32_t found = handlerIndex_.find(key, [&](uint32_t i) { return std::string_view(handlerSlots_[i].key); });
    if (found != NameIndex::none) return &handlerSlots_[found];
    // Room in the index first, so that a slot added is always found.
    handlerIndex_.reserve(handlerSlots_.size() + 1);
    handlerSlots_.push_back(HandlerSlot{nullptr, std::string(key)});
    handlerIndex_.add(key, static_cast<uint32_t>(handlerSlots_.size() - 1));
    return &handlerSlots_.back();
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
    const Tree& tree = *handler.tree;
    Binder binder{*this, tree, &handler, false, {}, {}};
    for (const std::string& name : tree.scriptGlobals) binder.globals.insert(name);
    binder.declaredGlobals(handler.begin, handler.end);
    handler.slotNames.clear();
    handler.readsArguments = false;
    // The parameters take the first slots, in order; a name given twice
    // names the first.
    for (const std::string& parameter : handler.parameters) {
        binder.locals.emplace(parameter, static_cast<uint32_t>(handler.slotNames.size()));
        handler.slotNames.push_back(parameter);
    }
    binder.statements(handler.begin, handler.end);
    handler.boundBy = this;
}

void Interpreter::bind(const Program& program) {
    Binder binder{*this, *program.tree, nullptr, false, {}, {}};
    binder.statements(0, program.tree->statements.size());
}

void Interpreter::bindExpression(const Tree& tree, ExprRef expression) {
    Binder binder{*this, tree, nullptr, true, {}, {}};
    binder.expression(expression);
}

}  // namespace tarvex::lingo
