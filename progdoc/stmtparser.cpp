#include "progdoc/stmtparser.h"

#include <string>
#include <vector>

#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"
#include "foundation/textutil.h"

namespace {

// Token classes.
enum : int8_t {
    kTokNumber = 1,
    kTokChar = 2,
    kTokText = 3,
    kTokBool = 4,
    kTokName = 5,
    kTokOperator = 6,
    kTokPunct = 7,
};

// Tokens form a doubly linked list (indices into one array) so that the
// bracketing pass inserts brackets in constant time; every bracket knows
// its partner. Texts point into the line or into the built-in table.
struct Token {
    int8_t cls;
    bool negative;   // a number that a unary minus ran into
    char16_t punct;  // "(", ")" or "," for punctuation
    int32_t row;     // built-in row, -1 when none
    const char16_t* text;
    int32_t length;
    int prev;
    int next;
    int match;  // the partner of a bracket
};

// Parse-tree nodes; the children of a node are a chain of siblings, so that
// a chain of one operator is joined in constant time.
struct Node {
    const char16_t* text = u"";
    int32_t length = 0;
    bool negative = false;  // written with a leading "-"
    bool number = false;    // a number leaf
    int32_t subkind = PRG_SUBKIND_NONE;
    int32_t op_row = -1;  // the operator row of an operator node
    int first = -1;       // first child
    int last = -1;        // last child
    int sibling = -1;     // next child of the parent
};

// A built-in command with one operand that may not be left out: it is
// never written without its "(argument)".
bool NeedsOperand(const BUILTIN_KEYWORD* row) {
    return row && row->id >= kBuiltinWhile && row->operand_count == 1 && !(row->operands[0].flags & kOperandOptional);
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsWordChar(char16_t c) { return IsAsciiLetter(c) || gIsAsciiDigit(c) || c == u'_' || c > 127; }

// Operators whose last operand repeats hold a whole chain of their kind in
// one node. A nested node of the same operator is taken into its parent
// only where the language's own grouping would put it anyway: in the first
// operand of a left-to-right operator ((a - b) - c, which is a - b - c) and
// in the last operand of the right-to-left "=" (a = (b = c)). A nested node
// elsewhere stands for brackets the writer put on purpose (a - (b - c),
// s + (1 + 2)) and stays nested, so every chain evaluates from the left as
// the target language evaluates it.
bool MergesIntoParent(int32_t row, bool first_operand) {
    if (gGetOperatorArity(row) != 3) return false;
    bool right_to_left = gGetBuiltinKeyword(row)->flags & kBuiltinRightToLeft;
    return right_to_left ? !first_operand : first_operand;
}

class StatementParser {
public:
    StatementParser(const char16_t* begin, const char16_t* end, bool argument_mode)
        : p_(begin), end_(end), argument_mode_(argument_mode) {}

    int Run(CPrgElement& statement) {
        int r = Tokenize();
        if (r == kParseOk) r = Bracket();
        int root = -1;
        if (r == kParseOk) r = BuildTree(&root);
        if (r != kParseOk) return r;
        if (root >= 0) {
            if (!argument_mode_) MakeBareNameACall(root);
            Emit(nodes_[root], statement);
        }
        statement.SetCommentText(comment_.empty() ? nullptr : comment_.c_str());
        return kParseOk;
    }

private:
    // --- tokens ---

    int Append(int8_t cls, int32_t row, char16_t punct, const char16_t* text, int64_t length) {
        Token t = {cls, false, punct, row, text, int32_t(length), tail_, -1, -1};
        tokens_.push_back(t);
        int index = int(tokens_.size()) - 1;
        if (tail_ >= 0) tokens_[tail_].next = index;
        else head_ = index;
        tail_ = index;
        return index;
    }

    void Unlink(int i) {
        Token& t = tokens_[i];
        if (t.prev >= 0) tokens_[t.prev].next = t.next;
        else head_ = t.next;
        if (t.next >= 0) tokens_[t.next].prev = t.prev;
        else tail_ = t.prev;
    }

    // A new bracket token linked in after `after` (-1: at the head).
    int InsertAfter(int after, char16_t punct) {
        Token t = {kTokPunct, false, punct, -1, punct == u'(' ? u"(" : u")", 1, after,
                   after >= 0 ? tokens_[after].next : head_, -1};
        tokens_.push_back(t);
        int index = int(tokens_.size()) - 1;
        if (tokens_[index].prev >= 0) tokens_[tokens_[index].prev].next = index;
        else head_ = index;
        if (tokens_[index].next >= 0) tokens_[tokens_[index].next].prev = index;
        else tail_ = index;
        return index;
    }

    bool IsPunct(int i, char16_t c) const { return i >= 0 && tokens_[i].cls == kTokPunct && tokens_[i].punct == c; }
    bool IsOperator(int i) const { return i >= 0 && tokens_[i].cls == kTokOperator; }
    bool IsOperatorRow(int i, int32_t row) const { return IsOperator(i) && tokens_[i].row == row; }

    int Tokenize() {
        tokens_.reserve(size_t(end_ - p_) + 8);
        std::vector<int> open;  // indices of the open "(" tokens; '[' marks the array ones
        std::vector<char16_t> open_kind;
        for (;;) {
            while (p_ < end_ && *p_ <= 32) ++p_;
            if (p_ == end_) break;
            const char16_t c = *p_;
            const int before = tail_;
            if (c == u'/' && p_ + 1 < end_ && p_[1] == u'/') {
                const char16_t* q = p_ + 2;
                if (q < end_ && *q <= 32) ++q;  // one leading blank
                const char16_t* e = end_;
                while (e > q && e[-1] <= 32) --e;
                comment_.assign(q, e);
                break;
            }
            if (IsAsciiLetter(c) || c > 127) {
                const char16_t* q = p_;
                while (q < end_ && IsWordChar(*q)) ++q;
                const BUILTIN_KEYWORD* row = gLookupBuiltinKeyword(p_, q - p_, kBuiltinKeywordCount - 1);
                int8_t cls = kTokName;
                if (row && (row->id == kBuiltinTrue || row->id == kBuiltinFalse)) cls = kTokBool;
                else if (row && row->id >= kBuiltinFirstOperator && row->id <= kBuiltinLastOperator) cls = kTokOperator;
                Append(cls, row ? row->id : -1, 0, p_, q - p_);
                p_ = q;
            } else if (gIsAsciiDigit(c)) {
                const char16_t* q = p_;
                while (q < end_ && (IsWordChar(*q) || *q == u'.')) ++q;
                bool negative = IsOperatorRow(tail_, kBuiltinNegate);
                if (negative) Unlink(tail_);
                tokens_[Append(kTokNumber, -1, 0, p_, q - p_)].negative = negative;
                p_ = q;
            } else if (c == u'"' || c == u'\'') {
                const char16_t* q = p_ + 1;
                while (q < end_ && *q != c) q += (*q == u'\\' && q + 1 < end_) ? 2 : 1;
                if (q >= end_) return c == u'"' ? kParseNoDoubleQuote : kParseNoSingleQuote;
                ++q;
                Append(c == u'"' ? kTokText : kTokChar, -1, 0, p_, q - p_);
                p_ = q;
            } else if (c == u'(' || c == u'[') {
                if (c == u'[') {
                    // "a[1]" reads as the array-member operator on a and (1).
                    if (tail_ < 0 || !(tokens_[tail_].cls == kTokName || IsPunct(tail_, u')')))
                        return kParseBadSyntax;
                    AppendOperator(kBuiltinArrayMember);
                }
                if (int(open.size()) >= kMaxStatementNesting) return kParseBadSyntax;
                open.push_back(Append(kTokPunct, -1, u'(', u"(", 1));
                open_kind.push_back(c);
                ++p_;
            } else if (c == u')' || c == u']') {
                if (open.empty() || open_kind.back() != (c == u')' ? u'(' : u'[')) return kParseBracketMismatch;
                int closing = Append(kTokPunct, -1, u')', u")", 1);
                tokens_[closing].match = open.back();
                tokens_[open.back()].match = closing;
                open.pop_back();
                open_kind.pop_back();
                ++p_;
            } else if (c == u',') {
                Append(kTokPunct, -1, u',', u",", 1);
                ++p_;
            } else {
                int r = ReadOperator(!open.empty());
                if (r) return r;
            }
            // Whatever follows the member operator must be a name.
            if (IsOperatorRow(before, kBuiltinMember) && tail_ != before && tokens_[tokens_[before].next].cls != kTokName)
                return kParseNameAfterDot;
        }
        return open.empty() ? kParseOk : kParseBracketMismatch;
    }

    int ReadOperator(bool inside_brackets) {
        if (*p_ == u'$') return kParseBadCharacter;  // the internal operators cannot be typed
        const BUILTIN_KEYWORD* found = nullptr;
        for (int32_t id = kBuiltinFirstOperator; id <= kBuiltinLastOperator && !found; ++id) {
            const BUILTIN_KEYWORD* row = gGetBuiltinKeyword(id);
            if (row->name_length > end_ - p_) continue;
            bool same = true;
            for (int32_t i = 0; i < row->name_length && same; ++i) same = p_[i] == row->name[i];
            if (!same) continue;
            // A word-like operator must not run into a following word.
            if (IsWordChar(row->name[row->name_length - 1]) && p_ + row->name_length < end_ &&
                IsWordChar(p_[row->name_length]) && p_[row->name_length] <= 127)
                continue;
            found = row;
        }
        if (!found) return kParseBadCharacter;
        p_ += found->name_length;
        int32_t id = found->id;
        if (id == kBuiltinAssign) {
            bool assigns = !argument_mode_ && !inside_brackets && tail_ >= 0 &&
                           (tokens_[tail_].cls == kTokName || IsPunct(tail_, u')'));
            if (!assigns) id = kBuiltinEqual;
        } else if (id == kBuiltinSubtract) {
            if (tail_ < 0 || IsOperator(tail_) || IsPunct(tail_, u'(') || IsPunct(tail_, u',')) id = kBuiltinNegate;
        }
        AppendOperator(id);
        return kParseOk;
    }

    void AppendOperator(int32_t id) {
        const BUILTIN_KEYWORD* row = gGetBuiltinKeyword(id);
        Append(kTokOperator, id, 0, row->name, row->name_length);
    }

    // --- bracketing pass ---

    // One pair of brackets around every operator with its operands, level by
    // level from the tightest to the loosest.
    int Bracket() {
        for (int32_t level = 1; level <= 8; ++level) {
            bool right_to_left = false;
            for (int32_t id = kBuiltinFirstOperator; id <= kBuiltinLastOperator; ++id) {
                const BUILTIN_KEYWORD* row = gGetBuiltinKeyword(id);
                if (row->level == level) {
                    right_to_left = row->flags & kBuiltinRightToLeft;
                    break;
                }
            }
            if (!right_to_left) {
                for (int i = head_; i >= 0; i = tokens_[i].next) {
                    if (!IsOperatorOfLevel(i, level)) continue;
                    int r = BracketOperator(i, level);
                    if (r) return r;
                }
            } else {
                for (int i = tail_; i >= 0; i = tokens_[i].prev) {
                    if (!IsOperatorOfLevel(i, level)) continue;
                    int r = BracketOperator(i, level);
                    if (r) return r;
                }
            }
        }
        return kParseOk;
    }

    bool IsOperatorOfLevel(int i, int32_t level) const {
        return IsOperator(i) && gGetBuiltinKeyword(tokens_[i].row)->level == level;
    }

    int BracketOperator(int i, int32_t level) {
        const bool unary = gGetOperatorArity(tokens_[i].row) == 1;
        int left_after;  // the new "(" goes after this token (-1: at the head)
        if (unary) {
            if (tokens_[i].next < 0) return kParseBadSyntax;
            // "-(x)" stands bracketed already: another pair would only nest
            // the line deeper (a printed "-(-(-x))" as deep as "---x").
            if (IsPunct(tokens_[i].next, u'(')) return kParseOk;
            left_after = i;
        } else {
            int before = tokens_[i].prev;
            if (before < 0) return kParseBadSyntax;
            int left;
            if (tokens_[before].cls >= kTokNumber && tokens_[before].cls <= kTokName) {
                left = before;
            } else if (IsPunct(before, u')')) {
                left = tokens_[before].match;
                if (left < 0) return kParseBracketMismatch;
                int q = tokens_[left].prev;
                if (q >= 0 && (tokens_[q].cls == kTokName ||
                               (IsOperator(q) && gGetOperatorArity(tokens_[q].row) == 1 &&
                                gGetBuiltinKeyword(tokens_[q].row)->level < level)))
                    left = q;
            } else {
                return kParseBadSyntax;
            }
            left_after = tokens_[left].prev;
        }

        int r = tokens_[i].next;
        if (r < 0) return kParseBadSyntax;
        int right_end;
        const Token& t = tokens_[r];
        if (t.cls >= kTokNumber && t.cls <= kTokBool) {
            right_end = r;
        } else if (t.cls == kTokName) {
            right_end = IsPunct(t.next, u'(') ? tokens_[t.next].match : r;
        } else if (IsPunct(r, u'(')) {
            right_end = t.match;
        } else if (t.cls == kTokOperator && gGetOperatorArity(t.row) <= 1 &&
                   gGetBuiltinKeyword(t.row)->level <= level && IsPunct(t.next, u'(')) {
            right_end = tokens_[t.next].match;
        } else {
            return kParseBadSyntax;
        }
        if (right_end < 0) return kParseBracketMismatch;

        int close = InsertAfter(right_end, u')');
        int open = InsertAfter(left_after, u'(');
        tokens_[open].match = close;
        tokens_[close].match = open;
        return kParseOk;
    }

    // --- tree ---

    int NewNode(const Token* t, int32_t subkind) {
        Node n;
        if (t) {
            n.text = t->text;
            n.length = t->length;
            n.negative = t->negative;
            n.number = t->cls == kTokNumber;
        }
        n.subkind = subkind;
        nodes_.push_back(n);
        return int(nodes_.size()) - 1;
    }

    void AddChild(int parent, int child) {
        Node& p = nodes_[parent];
        if (p.last >= 0) nodes_[p.last].sibling = child;
        else p.first = child;
        p.last = child;
    }

    // Appends the children of `from` to `parent`.
    void TakeChildren(int parent, int from) {
        Node& f = nodes_[from];
        if (f.first < 0) return;
        Node& p = nodes_[parent];
        if (p.last >= 0) nodes_[p.last].sibling = f.first;
        else p.first = f.first;
        p.last = f.last;
    }

    int ChildCount(int node) const {
        int count = 0;
        for (int c = nodes_[node].first; c >= 0; c = nodes_[c].sibling) ++count;
        return count;
    }

    int BuildTree(int* root) {
        if (head_ < 0) return kParseOk;  // an empty line (or a comment alone)
        nodes_.reserve(tokens_.size());
        int pos = head_;
        int r = ParseExpression(pos, 0, root);
        if (r) return r;
        return pos < 0 ? kParseOk : kParseBadSyntax;
    }

    // An operand, and at most one operator with its second operand.
    int ParseExpression(int& pos, int depth, int* out) {
        int left;
        int r = ParseOperand(pos, depth, &left);
        if (r) return r;
        if (IsOperator(pos)) {
            int op = pos;
            if (gGetOperatorArity(tokens_[op].row) == 1) return kParseBadSyntax;
            pos = tokens_[pos].next;
            int right;
            r = ParseOperand(pos, depth, &right);
            if (r) return r;
            left = MakeOperatorNode(op, left, right);
            if (IsOperator(pos)) return kParseBadSyntax;
        }
        if (pos >= 0 && !IsPunct(pos, u')') && !IsPunct(pos, u',')) return kParseBadCharacter;
        *out = left;
        return kParseOk;
    }

    int ParseOperand(int& pos, int depth, int* out) {
        if (pos < 0) return kParseBadSyntax;
        const Token t = tokens_[pos];
        if (t.cls >= kTokNumber && t.cls <= kTokBool) {
            *out = NewNode(&t, PRG_SUBKIND_RAW);
            pos = t.next;
            return kParseOk;
        }
        if (t.cls == kTokName) {
            const BUILTIN_KEYWORD* row = t.row >= 0 ? gGetBuiltinKeyword(t.row) : nullptr;
            // A built-in command with one required operand is written name(argument).
            bool one_operand = row && row->id >= kBuiltinWhile && row->operand_count == 1;
            if (!IsPunct(t.next, u'(')) {
                if (NeedsOperand(row)) return kParseBadSyntax;
                *out = NewNode(&t, PRG_SUBKIND_RAW);
                pos = t.next;
                return kParseOk;
            }
            int n = NewNode(&t, PRG_SUBKIND_NONE);
            pos = t.next;
            int r = ParseArguments(pos, depth + 1, n);
            if (r) return r;
            if (one_operand && ChildCount(n) > 1) return kParseBadCharacter;
            *out = n;
            return kParseOk;
        }
        if (t.cls == kTokOperator) {
            // A one-operand operator, bracketed: $取负数 ( x ).
            if (gGetOperatorArity(t.row) != 1 || !IsPunct(t.next, u'(')) return kParseBadSyntax;
            if (depth + 1 > kMaxStatementNesting) return kParseBadSyntax;
            pos = tokens_[t.next].next;
            int child;
            int r = ParseExpression(pos, depth + 1, &child);
            if (r) return r;
            if (!IsPunct(pos, u')')) return kParseBadCharacter;
            pos = tokens_[pos].next;
            if (t.row == kBuiltinNegate && nodes_[child].number) {
                nodes_[child].negative = !nodes_[child].negative;  // folded into the number
                *out = child;
                return kParseOk;
            }
            int n = NewNode(&t, PRG_SUBKIND_NONE);
            nodes_[n].op_row = t.row;
            AddChild(n, child);
            *out = n;
            return kParseOk;
        }
        if (IsPunct(pos, u'(')) {
            if (depth + 1 > kMaxStatementNesting) return kParseBadSyntax;
            pos = t.next;
            int r = ParseExpression(pos, depth + 1, out);
            if (r) return r;
            if (!IsPunct(pos, u')')) return kParseBadCharacter;
            pos = tokens_[pos].next;
            return kParseOk;
        }
        return kParseBadSyntax;  // ")" or "," where an operand belongs
    }

    // The argument list of a call: pos is at its "(".
    int ParseArguments(int& pos, int depth, int call) {
        if (depth > kMaxStatementNesting) return kParseBadSyntax;
        pos = tokens_[pos].next;
        if (IsPunct(pos, u')')) {
            pos = tokens_[pos].next;
            return kParseOk;  // "()": no argument
        }
        for (;;) {
            int child;
            if (IsPunct(pos, u',') || IsPunct(pos, u')')) {
                child = NewNode(nullptr, PRG_SUBKIND_NONE);  // an empty argument position
            } else {
                int r = ParseExpression(pos, depth, &child);
                if (r) return r;
            }
            AddChild(call, child);
            if (IsPunct(pos, u',')) {
                pos = tokens_[pos].next;
                continue;
            }
            if (IsPunct(pos, u')')) {
                pos = tokens_[pos].next;
                return kParseOk;
            }
            return pos < 0 ? kParseBracketMismatch : kParseBadCharacter;
        }
    }

    int MakeOperatorNode(int op, int left, int right) {
        const Token& t = tokens_[op];
        int n = NewNode(&t, PRG_SUBKIND_NONE);
        nodes_[n].op_row = t.row;
        if (nodes_[left].op_row == t.row && MergesIntoParent(t.row, true)) TakeChildren(n, left);
        else AddChild(n, left);
        if (nodes_[right].op_row == t.row && MergesIntoParent(t.row, false)) TakeChildren(n, right);
        else AddChild(n, right);
        return n;
    }

    // A line that is a bare name (or ends in one after ".") calls it.
    void MakeBareNameACall(int root) {
        int target = root;
        if (nodes_[root].op_row == kBuiltinMember && nodes_[root].last >= 0) target = nodes_[root].last;
        Node& node = nodes_[target];
        if (node.subkind != PRG_SUBKIND_RAW || node.number) return;
        if (!gIsBareCallName(node.text, node.length)) return;
        node.subkind = PRG_SUBKIND_NONE;
    }

    void Emit(const Node& node, CPrgElement& element) {
        if (node.negative) {
            std::u16string text = u"-";
            text.append(node.text, size_t(node.length));
            element.SetTextN(text.data(), int64_t(text.size()));
        } else {
            element.SetTextN(node.text, node.length);
        }
        element.SetSubkind(node.subkind);
        if (node.first < 0) return;
        CPrgElementGroup* group = element.GetOrCreateChildGroup(0);
        for (int child = node.first; child >= 0; child = nodes_[child].sibling) {
            CPrgElement* sub = group->InsertNewElement(PRG_STATEMENT, group->GetCount());
            Emit(nodes_[child], *sub);
        }
    }

    const char16_t* p_;
    const char16_t* end_;
    bool argument_mode_;
    std::vector<Token> tokens_;
    int head_ = -1;
    int tail_ = -1;
    std::vector<Node> nodes_;
    std::u16string comment_;
};

}  // namespace

int gParseStatementInto(CPrgElement& statement, const char16_t* text, bool argument_mode) {
    if (statement.GetType() != PRG_STATEMENT) return kParseNotStatement;
    statement.ClearContent();
    if (!text) text = u"";
    const char16_t* end = text + gTextLen(text);
    const char16_t* p = text;
    while (p < end && *p <= 32) ++p;
    if (p < end && *p == u'@') {  // a raw target-language line
        statement.SetTextN(p, end - p);
        statement.SetSubkind(PRG_SUBKIND_RAW);
        return kParseOk;
    }
    StatementParser parser(p, end, argument_mode);
    return parser.Run(statement);
}

bool gIsBareCallName(const char16_t* text, int64_t length) {
    if (!gIsValidNameText(text, length, 64)) return false;
    if (gLookupBuiltinKeyword(text, length, kBuiltinLastOperator)) return false;
    return !NeedsOperand(gLookupBuiltinKeyword(text, length, kBuiltinKeywordCount - 1));
}

bool gIsRawStatement(const CPrgElement& element) {
    return element.GetType() == PRG_STATEMENT && element.GetSubkind() == PRG_SUBKIND_RAW && element.IsRawTextLine();
}

int CPrgElement::ParseStatementText(const char16_t* text) {
    if (type_ != PRG_STATEMENT) return kParseNotStatement;
    // The parse works on a scratch element: a failure leaves this one as it was.
    CPrgElementGroup* scratch = new CPrgElementGroup(nullptr, nullptr);
    CPrgElement* parsed = scratch->InsertNewElement(PRG_STATEMENT, 0);
    int result = gParseStatementInto(*parsed, text, IsStatementArgument());
    if (result == kParseOk) {
        if (CopyFrom(*parsed)) view_flags_ |= PRG_VIEW_FOLDED;
        else result = kParseBadSyntax;
    }
    scratch->Release();
    return result;
}
