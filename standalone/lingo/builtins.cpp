// The built-in functions of texts, kinds and lists; the lookup of every
// built-in, found by name once when a script is bound; and the messages for
// calls that go wrong.
#include "builtins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "lexer.h"
#include "values.h"

namespace tarvex::lingo {

namespace {

// The upper argument bound for rows that set none: callBuiltin compares the count with it, and no
// count can exceed the largest size_t.
constexpr size_t many = std::numeric_limits<size_t>::max();

}  // namespace

// Joins the rows of the three families into one static vector on the first call. The vector stays
// unchanged afterwards, so pointers to its rows, such as those findBuiltin keeps, stay valid as
// long as the program runs.
const std::vector<BuiltinRow>& Interpreter::Builtins::table() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> all = textAndListEntries();
        for (const auto& more : {mathEntries(), sessionEntries()}) all.insert(all.end(), more.begin(), more.end());
        return all;
    }();
    return entries;
}

std::vector<BuiltinRow> Interpreter::Builtins::textAndListEntries() {
    using B = Builtins;
    // A row holds the lower-case key, the usage text, the least and most argument counts, and the
    // body. The part of the usage before its bracket is the name nameOf puts in messages, so the
    // two must agree. callBuiltin checks the counts first, so a body may read as many arguments as
    // its least count without asking; anything beyond that, as in ilk, needs a look at a.size().
    return {
        // --- Texts.
        {"numtochar", "numToChar(number)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             // The character of that number: in an 8-bit set the low 8 bits
             // name the byte. Byte 0 ends a text, so it gives EMPTY, as does a
             // number that is no character.
             const int64_t code = B::whole(in, e, a, 0);
             std::string text;
             // The mask also takes numbers outside 0 to 255: 321 & 0xFF is 65, which gives "A",
             // and -1 gives byte 255.
             if (in.charset_ != Charset::utf8) {
                 // In UTF-8 the numbers from strayByte to strayByte + 0xFF stand for single bytes
                 // that form no character, so they are refused here; charToNum maps them back to
                 // the plain byte.
                 text.assign(1, static_cast<char>(code & 0xFF));
             } else if (code > 0 && (code < strayByte || code > strayByte + 0xFF)) {
                 appendCharacter(in.charset_, static_cast<uint32_t>(code), text);
             }
             return in.makeText(text);
         }},
        {"chartonum", "charToNum(text)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             if (!a[0].isText()) B::wrong(in, e, 0, "a string", a[0]);
             const std::string_view text = in.host_.textView(a[0].host());
             if (text.empty()) return B::integer(0);
             // An 8-bit set answers the byte; a stray byte its own value.
             if (in.charset_ != Charset::utf8) return B::integer(static_cast<unsigned char>(text[0]));
             size_t length = 0;
             uint32_t character = characterAt(in.charset_, text, 0, length);
             // A stray byte 0xE9 arrives as strayByte + 233 and leaves as 233.
             if (character >= strayByte && character <= strayByte + 0xFF) character -= strayByte;
             return B::integer(static_cast<int32_t>(character));
         }},
        {"length", "length(text)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             // Refused here because viewOf also accepts values that are no texts, so a list would
             // otherwise be measured by its written form.
             if (a[0].isList()) throw ScriptError{B::nameOf(e) + " needs a text; count counts a list"};
             // A text is measured where it lies.
             std::string copied;
             const size_t count = in.charactersIn(a[0], in.viewOf(a[0], copied));
             // The result is a 32-bit integer, so a larger count is cut to the largest one rather
             // than wrapping to a negative number.
             return B::integer(static_cast<int32_t>(std::min<size_t>(count, INT32_MAX)));
         }},
        {"chars", "chars(text, first, last)", 3, 3,
         [](Interpreter& in, const Entry& e, Args& a) {
             std::string copied;
             const std::string_view text = in.viewOf(a[0], copied);
             // A first position below 1 counts as 1. With that, a last position of 0 or less ends
             // at the next test with an empty text.
             const int64_t first = std::max<int64_t>(B::whole(in, e, a, 1), 1);
             const int64_t last = B::whole(in, e, a, 2);
             if (first > last) return in.makeText("");
             // Positions are 1-based and inclusive, characterStart takes a 0-based index and
             // answers a byte offset. The start of the character with index last is therefore the
             // end of the piece: chars("hello", 2, 4) runs from index 1 up to index 4 and gives
             // "ell".
             const size_t from = in.characterStart(a[0], text, static_cast<size_t>(first - 1));
             const size_t to = in.characterStart(a[0], text, static_cast<size_t>(std::min<int64_t>(last, INT32_MAX)));
             return in.makeText(text.substr(from, to - from));
         }},
        {"offset", "offset(part, text)", 2, 2,
         [](Interpreter& in, const Entry&, Args& a) {
             std::string partCopy, textCopy;
             const std::string_view part = in.viewOf(a[0], partCopy);
             const std::string_view text = in.viewOf(a[1], textCopy);
             // An empty part would be found at the very start and answer 1, so it is settled first
             // as not found.
             if (part.empty()) return B::integer(0);
             // Letters beyond ASCII fold by the charset; ASCII texts where they lie.
             size_t at = std::string_view::npos;
             // With ASCII on both sides a byte offset is also a character offset, so no folded
             // copies are made and nothing has to be counted afterwards.
             if (isAscii(part) && isAscii(text)) {
                 at = findIgnoringCase(text, part);
             } else {
                 const std::string whole = foldText(in.charset_, text);
                 at = whole.find(foldText(in.charset_, part));
                 // The match is a byte offset in the folded text, so the characters before it are
                 // counted. In UTF-8, "a" in "éa" is found at byte 2; one character lies before
                 // it, and the answer is 2.
                 if (at != std::string::npos) at = characterCount(in.charset_, std::string_view(whole).substr(0, at));
             }
             if (at == std::string_view::npos) return B::integer(0);
             return B::integer(static_cast<int32_t>(std::min<size_t>(at + 1, INT32_MAX)));
         }},
        {"string", "string(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) { return a[0].isText() ? a[0] : in.makeText(in.textOf(a[0])); }},
        {"symbol", "symbol(text)", 1, 1,
         [](Interpreter& in, const Entry& e, Args& a) {
             // A symbol comes back unchanged; only a text goes on to be interned.
             if (a[0].type() == typeSymbol) return a[0];
             if (!a[0].isText()) B::wrong(in, e, 0, "a string", a[0]);
             std::string text(in.host_.textView(a[0].host()));
             // One leading # is dropped, so "#red" and "red" give the same symbol. A text that is
             // empty, or is just "#", has no name left and gives void.
             if (!text.empty() && text[0] == '#') text.erase(0, 1);
             if (text.empty()) return B::none();
             return Value::symbol(in.host_.intern(text));
         }},
        // The value of the longest leading part of the text that is an
        // expression, evaluated as at the top level: void when none is, or
        // when evaluating it fails.
        {"value", "value(text)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             if (!a[0].isText()) return a[0];
             const ParsedExpression parsed = parseLeadingExpression(in.host_.textView(a[0].host()));
             if (!parsed.tree) return B::none();
             // The names in the tree have to be bound before evaluate walks it. This happens
             // outside the try block, so only errors from the evaluation itself turn into void.
             in.bindExpression(*parsed.tree, parsed.root);
             // A named object, so it lasts until the body returns, and with it the tree stays the
             // one in use for the whole evaluation, also when that throws. parsed is declared
             // earlier and so outlives it.
             const InTree inTree(in, parsed.tree.get());
             try {
                 return in.evaluate(parsed.root);
             } catch (const ScriptError&) {
                 return B::none();
             }
         }},
        // A float rounds to the nearest integer (halves away from 0); a text
        // gives the integer its first word is, void when that is none.
        {"integer", "integer(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             double n = 0.0;
             bool numeric = a[0].isNumber();
             if (numeric) {
                 n = a[0].asNumber();
             } else if (a[0].isText()) {
                 const std::string_view text = in.host_.textView(a[0].host());
                 const size_t first = text.find_first_not_of(" \t");
                 // The word runs from the first character that is no blank or tab to the next
                 // space, so "  42 apples" is read as "42". A text of blanks gives an empty word.
                 // Without a later space the length is larger than the text, which substr cuts to
                 // what is there.
                 const std::string_view word = first == std::string_view::npos
                                                   ? std::string_view()
                                                   : text.substr(first, text.find(' ', first) - first);
                 bool isFloat = false;
                 // A word that reads as a float does not count, so integer("3.7") is void although
                 // integer(3.7) is 4.
                 numeric = parseNumber(word, n, isFloat) && !isFloat;
             }
             const double r = std::round(n);
             // The range is tested after rounding and before the cast, which would be undefined
             // for a value that does not fit. Written as a negated "in range", the test also sends
             // NaN to void.
             if (!numeric || !(r >= -2147483648.0 && r <= 2147483647.0)) return B::none();
             return B::integer(static_cast<int32_t>(r));
         }},
        // A text that reads as a number gives that number as a float; any
        // other value that is no number comes back as it is.
        {"float", "float(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             double n = 0.0;
             // numeric leaves n alone and answers false for a value that is no number, so the
             // argument itself is handed back instead of an error.
             if (!B::numeric(in, a[0], n)) return a[0];
             return Value::number(n);
         }},
        // --- Kinds.
        // ilk(v, #kind) tells whether v is of that kind: its own, or #number
        // for integers and floats, #list for every list, #linearList for a
        // linear one.
        {"ilk", "ilk(value {, kind})", 1, 2,
         [](Interpreter& in, const Entry& e, Args& a) {
             const int32_t type = a[0].type();
             const char* own = ilkName(type);
             if (a.size() == 1) return Value::symbol(in.host_.intern(own));
             if (a[1].type() != typeSymbol) B::wrong(in, e, 1, "a symbol", a[1]);
             // Both names are compared in lower case, so the case in which a script writes the
             // kind makes no difference.
             const std::string kind = lowered(in.host_.symbolName(a[1].asSymbol()));
             return B::integer(kind == lowered(own) || (kind == "number" && a[0].isNumber()) ||
                               (kind == "list" && a[0].isList()) || (kind == "linearlist" && type == typeList));
         }},
        // Lists are the only objects a script of the workbench makes.
        {"objectp", "objectP(value)", 1, 1,
         [](Interpreter&, const Entry&, Args& a) { return B::integer(a[0].isList()); }},
        {"voidp", "voidP(value)", 1, 1, B::isKind<typeVoid>},
        {"stringp", "stringP(value)", 1, 1, B::isKind<typeString>},
        {"integerp", "integerP(value)", 1, 1, B::isKind<typeInteger>},
        {"floatp", "floatP(value)", 1, 1, B::isKind<typeFloat>},
        {"symbolp", "symbolP(value)", 1, 1, B::isKind<typeSymbol>},
        {"listp", "listP(value)", 1, 1, [](Interpreter&, const Entry&, Args& a) { return B::integer(a[0].isList()); }},
        // --- Lists and property lists. Arguments past those a list built-in
        // takes are ignored, as in Director.
        {"list", "list(values)", 0, many,
         [](Interpreter& in, const Entry&, Args& a) {
             // adopt takes over the new list at once, so it is released if a later step throws.
             const Value l = Value::adopt(in.host_, in.host_.makeList());
             for (size_t i = 0; i < a.size(); ++i) {
                 // Lent gives the host's form of a value for as long as it lives, so it is a named
                 // local that covers the call using it. The other list built-ins follow the same
                 // pattern.
                 const Lent lent(in.host_, a[i]);
                 in.host_.append(l.host(), lent.get());
             }
             return l;
         }},
        {"proplist", "propList(property, value, ...)", 0, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             // The arguments are read in pairs, so an odd count would make the loop below read
             // past the last one. No arguments at all is allowed and gives an empty property list.
             if (a.size() % 2 != 0)
                 throw ScriptError{B::nameOf(e) + " takes a value for each property, not " + std::to_string(a.size()) +
                                   " arguments; usage: " + e.usage};
             const Value l = Value::adopt(in.host_, in.host_.makePropertyList());
             for (size_t i = 0; i < a.size(); i += 2) {
                 const Lent name(in.host_, a[i]);
                 const Lent value(in.host_, a[i + 1]);
                 in.host_.addProp(l.host(), name.get(), value.get());
             }
             return l;
         }},
        {"count", "count(list)", 1, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             // The two flags of B::list say whether a linear list and whether a property list is
             // accepted. Any other value ends in an error that names the kind expected.
             return B::integer(in.host_.countOf(B::list(in, e, a, 0, true, true)));
         }},
        {"getat", "getAt(list, position)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             // Positions start at 1. Checking against the current count keeps the host from being
             // asked for an item outside the list, and in an empty list every position is out of
             // range.
             return B::borrowed(in, in.host_.itemAt(l, B::position(in, e, a, 1, in.host_.countOf(l))));
         }},
        {"getlast", "getLast(list)", 1, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const int32_t count = in.host_.countOf(l);
             // An empty list gives void here, where getAt would raise an error.
             return count == 0 ? B::none() : B::borrowed(in, in.host_.itemAt(l, count));
         }},
        {"setat", "setAt(list, position, value)", 3, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const bool linear = in.host_.typeOf(l) == typeList;
             // A linear list grows to the position, padded with zeros.
             const int32_t at = B::position(in, e, a, 1, linear ? INT32_MAX : in.host_.countOf(l));
             // The limit is on the growth, not on the position. Setting position 6 of a list of 2
             // items grows it by 4: setAt appends zeros at 3, 4 and 5 and then writes the value at
             // 6.
             if (linear && at - in.host_.countOf(l) > in.limits_.maxListGrowth)
                 throw ScriptError{B::nameOf(e) + ": position " + std::to_string(at) + " is too far past the end"};
             B::setAt(in, l, at, a[2]);
             return B::none();
         }},
        {"append", "append(list, value)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, false);
             const Lent lent(in.host_, a[1]);
             in.host_.append(l, lent.get());
             return B::none();
         }},
        // Into a list that sort sorted, in order; otherwise at the end.
        {"add", "add(list, value)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, false);
             const Lent lent(in.host_, a[1]);
             // sortedPlace goes past equal elements, so a new value lands behind those it equals:
             // adding 3 to a sorted [1, 3, 3, 5] inserts at position 4.
             if (in.host_.isSorted(l))
                 in.host_.insertAt(l, B::sortedPlace(in, l, a[1], false), lent.get());
             else
                 in.host_.append(l, lent.get());
             return B::none();
         }},
        {"addat", "addAt(list, position, value)", 3, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, false);
             // With INT32_MAX as the bound only positions below 1 are refused here; a position
             // past the end goes on to the host's insertAt.
             const int32_t at = B::position(in, e, a, 1, INT32_MAX);
             const Lent lent(in.host_, a[2]);
             in.host_.insertAt(l, at, lent.get());
             return B::none();
         }},
        {"deleteat", "deleteAt(list, position)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             in.host_.deleteAt(l, B::position(in, e, a, 1, in.host_.countOf(l)));
             return B::none();
         }},
        {"deleteone", "deleteOne(list, value)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             // Only the first equal element goes; positionOf answers 0 when there is none, and the
             // list is then left alone without an error.
             if (const int32_t at = B::positionOf(in, l, a[1])) in.host_.deleteAt(l, at);
             return B::none();
         }},
        {"deleteall", "deleteAll(list)", 1, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             // From the last position down, so that a deletion does not shift the items still to
             // be deleted and the count read at the start stays usable.
             for (int32_t at = in.host_.countOf(l); at > 0; --at) in.host_.deleteAt(l, at);
             return B::none();
         }},
        {"getpos", "getPos(list, value)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             return B::integer(B::positionOf(in, B::list(in, e, a, 0, true, true), a[1]));
         }},
        {"getone", "getOne(list, value)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             // A linear list gives the position; a property list the property.
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const int32_t at = B::positionOf(in, l, a[1]);
             // A property list without the value answers 0 as well, not void, so a script can test
             // both kinds of list in the same way.
             if (in.host_.typeOf(l) == typeList || at == 0) return B::integer(at);
             return B::borrowed(in, in.host_.nameAt(l, at));
         }},
        {"getprop", "getProp(propList, property)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             const int32_t at = in.findProperty(l, a[1]);
             if (at == 0)
                 throw ScriptError{"getProp: property " + in.shortLiteral(a[1]) +
                                   " not found (getaProp gives VOID instead)"};
             return B::borrowed(in, in.host_.itemAt(l, at));
         }},
        // On a linear list, like getAt, but void out of range.
        {"getaprop", "getaProp(propList, property)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             if (in.host_.typeOf(l) == typeList) {
                 // The number is compared in 64 bits and narrowed only once it is known to lie
                 // within the list.
                 const int64_t at = B::whole(in, e, a, 1);
                 if (at < 1 || at > in.host_.countOf(l)) return B::none();
                 return B::borrowed(in, in.host_.itemAt(l, static_cast<int32_t>(at)));
             }
             const int32_t at = in.findProperty(l, a[1]);
             return at == 0 ? B::none() : B::borrowed(in, in.host_.itemAt(l, at));
         }},
        {"setaprop", "setaProp(propList, property, value)", 3, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             in.setProperty(B::list(in, e, a, 0, false, true), a[1], a[2]);
             return B::none();
         }},
        {"setprop", "setProp(propList, property, value)", 3, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             const int32_t at = in.findProperty(l, a[1]);
             if (at == 0)
                 throw ScriptError{"setProp: property " + in.shortLiteral(a[1]) +
                                   " not found (setaProp adds it instead)"};
             B::setAt(in, l, at, a[2]);
             return B::none();
         }},
        // Into a property list that sort sorted, in the order of the names.
        {"addprop", "addProp(propList, property, value)", 3, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             const Lent name(in.host_, a[1]);
             const Lent value(in.host_, a[2]);
             // In an unsorted property list the pair just goes to the end; the rest of the body is
             // for a list marked as sorted.
             if (!in.host_.isSorted(l)) {
                 in.host_.addProp(l, name.get(), value.get());
                 return B::none();
             }
             // The pair goes at the end, then moves to its place.
             const int32_t at = B::sortedPlace(in, l, a[1], true);
             in.host_.addProp(l, name.get(), value.get());
             // Shifts the later pairs up by one, from the end, so that each is copied before its
             // own place is overwritten. Adding #b to [#a: 1, #c: 3] gives place 2: with three
             // pairs the loop copies #c: 3 from 2 to 3, and then #b is written at 2. When the new
             // pair belongs at the end, the loop does not run.
             for (int32_t i = in.host_.countOf(l); i > at; --i) {
                 const Value previousName = B::borrowed(in, in.host_.nameAt(l, i - 1));
                 const Value previousValue = B::borrowed(in, in.host_.itemAt(l, i - 1));
                 const Lent movedName(in.host_, previousName);
                 in.host_.setNameAt(l, i, movedName.get());
                 B::setAt(in, l, i, previousValue);
             }
             in.host_.setNameAt(l, at, name.get());
             in.host_.setAt(l, at, value.get());
             return B::none();
         }},
        {"deleteprop", "deleteProp(propList, property)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             // On a linear list the argument is a position. The clamp turns negative numbers into
             // 0, which the test below treats as nothing to delete, just as findProperty's 0 for a
             // missing name.
             const int32_t at = in.host_.typeOf(l) == typeList
                                    ? static_cast<int32_t>(std::clamp<int64_t>(B::whole(in, e, a, 1), 0, INT32_MAX))
                                    : in.findProperty(l, a[1]);
             if (at > 0) in.host_.deleteAt(l, at);
             return B::none();
         }},
        {"getpropat", "getPropAt(propList, position)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             return B::borrowed(in, in.host_.nameAt(l, B::position(in, e, a, 1, in.host_.countOf(l))));
         }},
        // The position of a property, void when there is none.
        {"findpos", "findPos(propList, property)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             // findProperty answers 0 for a missing name; this turns it into void, while getPos
             // keeps the 0.
             const int32_t at = in.findProperty(B::list(in, e, a, 0, false, true), a[1]);
             return at == 0 ? B::none() : B::integer(at);
         }},
        // The position of a property, or of the first name after it in a
        // sorted property list (one past the end after the last).
        {"findposnear", "findPosNear(propList, property)", 2, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, false, true);
             // An exact match wins, whether the list is sorted or not. Otherwise an unsorted list
             // answers one past its end, and a sorted one the place where the name would go: for
             // #b among #a, #c and #e that is 2.
             if (const int32_t at = in.findProperty(l, a[1])) return B::integer(at);
             if (!in.host_.isSorted(l)) return B::integer(in.host_.countOf(l) + 1);
             return B::integer(B::sortedPlace(in, l, a[1], true));
         }},
        // In place: a linear list by its values, a property list by its
        // names: numbers (integers and floats together) before texts and
        // symbols, which go in text order, then lists. The list stays sorted:
        // add and addProp put what they add in order.
        {"sort", "sort(list)", 1, many,
         [](Interpreter& in, const Entry& e, Args& a) {
             const ScriptValue l = B::list(in, e, a, 0, true, true);
             const bool linear = in.host_.typeOf(l) == typeList;
             // Each entry is the sort key with the value that travels with it; for a linear list
             // both are the item. All are read out before the first is written back, since writing
             // in place would overwrite items not yet read.
             std::vector<std::pair<Value, Value>> entries;
             for (int32_t i = 1; i <= in.host_.countOf(l); ++i)
                 entries.emplace_back(B::borrowed(in, linear ? in.host_.itemAt(l, i) : in.host_.nameAt(l, i)),
                                      B::borrowed(in, in.host_.itemAt(l, i)));
             // Stable, because sortOrder calls any two lists equal, as it does 1 and 1.0; such
             // entries keep the order they had.
             std::stable_sort(entries.begin(), entries.end(),
                              [&](const auto& x, const auto& y) { return B::sortOrder(in, x.first, y.first) < 0; });
             for (size_t i = 0; i < entries.size(); ++i) {
                 const auto at = static_cast<int32_t>(i + 1);
                 if (!linear) {
                     const Lent name(in.host_, entries[i].first);
                     in.host_.setNameAt(l, at, name.get());
                 }
                 B::setAt(in, l, at, entries[i].second);
             }
             // Set once every entry is in place. add, addProp and findPosNear search by order as
             // soon as this mark is there.
             in.host_.setSorted(l, true);
             return B::none();
         }},
        {"duplicate", "duplicate(value)", 1, 1,
         [](Interpreter& in, const Entry&, Args& a) {
             // The copy the host makes is adopted, so the result owns it. A value that is no list
             // is simply returned.
             return a[0].isList() ? Value::adopt(in.host_, in.host_.duplicate(a[0].host())) : a[0];
         }},
    };
}

// Looks a key up in an index built on the first call; nullptr means there is no such built-in. The
// match is exact and the keys are in lower case, so the caller has to lower the name first.
const BuiltinRow* findBuiltin(const std::string& key) {
    static const std::unordered_map<std::string, const BuiltinRow*> index = [] {
        std::unordered_map<std::string, const BuiltinRow*> byKey;
        // The index points into the static table and copies no rows. If two rows had the same key,
        // emplace would keep the earlier one.
        for (const BuiltinRow& row : Interpreter::builtinTable()) byKey.emplace(row.key, &row);
        return byKey;
    }();
    const auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

const std::vector<BuiltinRow>& Interpreter::builtinTable() { return Builtins::table(); }

// Tells whether a built-in demands a list as its first argument. The keys are kept by hand apart
// from the table, so a new row that checks its first argument with B::list needs its key here too.
// list, propList, listP and duplicate are left out, since they take other values as well.
bool takesList(const BuiltinRow& row) {
    static const char* const keys[] = {"count",     "getat",    "getlast",     "setat",     "append",  "add",
                                       "addat",     "deleteat", "deleteone",   "deleteall", "getpos",  "getone",
                                       "getprop",   "getaprop", "setaprop",    "setprop",   "addprop", "deleteprop",
                                       "getpropat", "findpos",  "findposnear", "sort"};
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* key) { return std::string(row.key) == key; });
}

// Runs a built-in on the count values that lie on the stack from base on. Whether the body returns
// or throws, those values are gone from the stack afterwards.
Value Interpreter::callBuiltin(std::string_view name, const BuiltinRow& row, size_t base, size_t count) {
    // Cuts the stack back in its destructor, which covers the wrong-count error, errors from the
    // body and the normal return alike. It runs after the return value has been made, so a body
    // may return one of its arguments.
    struct Drop {
        std::vector<Value>& stack;
        size_t base;
        ~Drop() { stack.resize(base); }
    } drop{stack_, base};
    // The bodies index their arguments without checking the size, so this has to come first. chars
    // with two arguments gives "chars takes 3 arguments, not 2", followed by the usage.
    if (count < row.least || count > row.most) {
        const size_t n = row.least;
        throw ScriptError{std::string(name) + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") +
                          ", not " + std::to_string(count) + "; usage: " + row.usage};
    }
    Arguments arguments(stack_, base, count);
    return row.body(*this, row, arguments);
}

// --- Messages for calls that go wrong.

std::string Interpreter::methodError(const standalone::MethodInfo& method, const ScriptValue* values, size_t given,
                                     HostStatus status) {
    // The usage line is put together first because each message below ends with it. An argument
    // shows its name where it has one and its type otherwise; argumentNames may be shorter than
    // argumentTypes, hence the bound check.
    std::string usage = method.name + "(";
    for (size_t i = 0; i < method.argumentTypes.size(); ++i) {
        if (i > 0) usage += ", ";
        const bool named = i < method.argumentNames.size() && !method.argumentNames[i].empty();
        usage += named ? method.argumentNames[i] : method.argumentTypes[i];
    }
    if (method.moreOptional) usage += method.argumentTypes.empty() ? "{...}" : " {, ...}";
    usage += ")";
    // Goes through the arguments in order and reports the first one that explains the failure, so
    // the order of the tests inside the loop decides which message a script sees.
    for (size_t i = 0; i < method.argumentTypes.size(); ++i) {
        const std::string& expected = method.argumentTypes[i];
        const bool named = i < method.argumentNames.size() && !method.argumentNames[i].empty();
        const std::string which =
            "argument " + std::to_string(i + 1) + (named ? " (" + method.argumentNames[i] + ")" : std::string());
        // Comes before any use of values[i], which holds only the arguments given.
        if (i >= given) return method.name + ": " + which + " is missing; usage: " + usage;
        // A number past 32 bits: the unsigned method takes it, where there is one.
        if (status == standalone::statusBadValue && expected == "integer" && host_.typeOf(values[i]) == typeFloat) {
            // The value is rounded before the range test, so 2147483647.4 still counts as fitting.
            // The negated test reports NaN as out of range too.
            const double n = std::nearbyint(host_.floatOf(values[i]));
            if (!(n >= -2147483648.0 && n <= 2147483647.0)) {
                std::string text = method.name + ": " + which + " is " + shortLiteral(Value::borrow(host_, values[i])) +
                                   ", beyond a 32-bit integer (-2147483648 to 2147483647)";
                // Builds the name of the unsigned method by putting a U before the first "Long":
                // "writeLong" becomes "writeULong". It is mentioned only if methods_ has it,
                // spelled as it is listed there.
                const size_t at = method.name.find("Long");
                const std::string unsigned_ =
                    at == std::string::npos ? std::string() : method.name.substr(0, at) + "U" + method.name.substr(at);
                if (!unsigned_.empty() && methods_->find(unsigned_))
                    text += "; " + methods_->find(unsigned_)->name + " takes numbers from 0 to 4294967295";
                return text + "; usage: " + usage;
            }
        }
        // The type test below applies only when the library complained about a type; for other
        // statuses the loop goes on looking for a missing or too large argument.
        if (status != standalone::statusWrongType) continue;
        const int32_t type = host_.typeOf(values[i]);
        // An integer passes for a float, but not the other way round. A type name that is not
        // listed counts as fitting, so it is not blamed by mistake.
        const bool fits = expected == "string"    ? type == typeString
                          : expected == "integer" ? type == typeInteger
                          : expected == "float"   ? (type == typeFloat || type == typeInteger)
                          : expected == "list"    ? (type == typeList || type == typePropertyList)
                                                  : true;
        if (!fits) {
            // Only the four listed type names can fail to fit, so whatever is left at the end is
            // "string".
            const char* kind = expected == "integer" ? "an integer"
                               : expected == "float" ? "a float"
                               : expected == "list"  ? "a list"
                                                     : "a string";
            return method.name + ": " + which + " must be " + kind + ", got " +
                   shortLiteral(Value::borrow(host_, values[i])) + "; usage: " + usage;
        }
    }
    // No single argument explains the failure, so the message gives the status in words.
    return method.name + ": the library answered " + describeStatus(status) + "; usage: " + usage;
}

// Computed only for a message that shows it. Names of one kind are offered
// in the order of their keys, so that of two as close the first one wins.
std::string Interpreter::suggestion(const std::string& key, bool withVariables) {
    // The names of the built-ins do not change, so they are collected once; each call then works
    // on a copy, to which the names of the moment are added.
    static const std::vector<std::string> builtinNames = [] {
        std::vector<std::string> all;
        for (const auto& entry : Builtins::table()) all.push_back(Builtins::nameOf(entry));
        return all;
    }();
    std::vector<std::string> names = builtinNames;
    // Sorts one group by key and appends its names to those already there. Groups therefore stay
    // in the order in which they are added: built-ins, handlers, methods, globals, then local
    // variables.
    auto sorted = [&](std::vector<std::pair<std::string, std::string>> keyed) {
        std::sort(keyed.begin(), keyed.end());
        for (auto& k : keyed) names.push_back(std::move(k.second));
    };
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const HandlerSlot& slot : handlerSlots_)
        if (slot.handler) keyed.emplace_back(slot.key, slot.handler->name);
    sorted(std::move(keyed));
    // There may be no methods at all, so the pointer is tested before it is used.
    if (methods_) {
        const std::vector<std::string> more = methods_->names();
        names.insert(names.end(), more.begin(), more.end());
    }
    if (withVariables) {
        // keyed was moved from above; clear puts it back into a known, empty state before it is
        // filled again.
        keyed.clear();
        for (size_t i = 0; i < globals_.size(); ++i)
            if (!globals_[i].isAbsent()) keyed.emplace_back(globalNames_[i], globalNames_[i]);
        sorted(std::move(keyed));
        // Without a running handler there are no local variables to offer. With one, only the
        // innermost frame counts: the variable slotNames[i] lies at stack_[frame.base + i], and
        // slots that hold nothing yet are skipped.
        if (!frames_.empty()) {
            keyed.clear();
            const Frame& frame = frames_.back();
            for (size_t i = 0; i < frame.handler->slotNames.size(); ++i)
                if (!stack_[frame.base + i].isAbsent())
                    keyed.emplace_back(frame.handler->slotNames[i], frame.handler->slotNames[i]);
            sorted(std::move(keyed));
        }
    }
    const std::string best = closestName(key, names);
    // When no name is close enough the result is empty, so a caller can append it to its message
    // without a test.
    return best.empty() ? std::string() : " (did you mean '" + best + "'?)";
}

}  // namespace tarvex::lingo
