// The statement-line printer: writes a statement's parse tree back as the
// line the parser reads, in the language's own form. Operators and commands
// go by their vocabulary names, calls carry their arguments in brackets,
// leaves keep the text they were read from (texts with their quotes and
// escapes, numbers as typed, 真/假/空对象), and brackets appear only where
// the parser's operator levels would group the line otherwise. A statement
// that is still a draft keeps its main text as it is.
#include <string>

#include "platform/wtext.h"
#include "progdoc/prgelement.h"
#include "progdoc/stmtparser.h"
#include "progdoc/vocabulary.h"

namespace {

// How tightly a printed node holds together, in the parser's operator
// levels: 0 for a leaf, a call, an empty argument or a plain draft token;
// the operator's level for an operator node; 9 for a draft whose text is
// more than one token (it is bracketed wherever an operand stands).
constexpr int32_t kStmtPrintLoosest = 9;

const BUILTIN_KEYWORD* StmtPrintOperatorRow(const CPrgElement& node) {
    if (node.GetSubkind() != PRG_SUBKIND_NONE || node.GetChildCount(0) == 0) return nullptr;
    return gLookupBuiltinKeyword(node.GetText(), node.GetTextLength(), kBuiltinFirstOperator, kBuiltinLastOperator);
}

// A text the tokenizer reads as one name (or word of the vocabulary).
bool StmtPrintIsName(const char16_t* text) {
    if (!*text || !(gIsNameChar(*text) && !(*text >= u'0' && *text <= u'9'))) return false;
    for (const char16_t* p = text; *p; ++p)
        if (!gIsNameChar(*p)) return false;
    return true;
}

// A text the tokenizer reads as a name token: not a logical constant, nor an
// operator written as a word.
bool StmtPrintIsNameToken(const char16_t* text) {
    if (!StmtPrintIsName(text)) return false;
    const BUILTIN_KEYWORD* row = gLookupBuiltinKeyword(text, int64_t(gTextLen(text)), kBuiltinKeywordCount - 1);
    return !row || row->id == kBuiltinNull || row->id < kBuiltinTrue || row->id > kBuiltinLastOperator;
}

// A text the tokenizer reads as one operand token (name, number, literal).
bool StmtPrintIsOneToken(const char16_t* text) {
    if (StmtPrintIsName(text)) return true;
    const char16_t* p = text;
    if (*p == u'-') ++p;
    if (*p >= u'0' && *p <= u'9') {
        for (; *p; ++p)
            if (!gIsNameChar(*p) && *p != u'.') return false;
        return true;
    }
    if (*p == u'"' || *p == u'\'') {
        const char16_t quote = *p++;
        while (*p && *p != quote) p += (*p == u'\\' && p[1]) ? 2 : 1;
        return *p == quote && p[1] == 0;
    }
    return false;
}

// A text wholly inside one pair of brackets, "(a + b)" but not "(a) + (b)".
bool StmtPrintIsBracketed(const char16_t* text) {
    const char16_t* p = text;
    while (*p && *p <= 32) ++p;
    if (*p != u'(') return false;
    int depth = 0;
    for (; *p; ++p) {
        if (*p == u'"' || *p == u'\'') {
            const char16_t quote = *p++;
            while (*p && *p != quote) p += (*p == u'\\' && p[1]) ? 2 : 1;
            if (!*p) return false;
        } else if (*p == u'(') {
            ++depth;
        } else if (*p == u')' && --depth == 0) {
            ++p;
            break;
        }
    }
    while (*p && *p <= 32) ++p;
    return depth == 0 && !*p;
}

// Whether a printed operand ends where the tokenizer reads a following "="
// as an assignment: in ")" or "]", or in a name token (not in a number, a
// quoted literal, 真 or 假).
bool StmtPrintEndsInTarget(const std::u16string& text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] <= 32) --end;
    if (end == 0) return false;
    if (text[end - 1] == u')' || text[end - 1] == u']') return true;
    size_t word = end;
    while (word > 0 && gIsNameChar(text[word - 1])) --word;
    if (word == end) return false;
    // A number runs on over letters and dots ("1.5e3", "1.a").
    size_t run = word;
    while (run > 0 && (gIsNameChar(text[run - 1]) || text[run - 1] == u'.')) --run;
    while (run < word && text[run] == u'.') ++run;
    if (text[run] >= u'0' && text[run] <= u'9') return false;
    return StmtPrintIsNameToken(text.substr(word, end - word).c_str());
}

bool StmtPrintIsDraft(const CPrgElement& node) { return node.GetSubkind() == PRG_SUBKIND_REPARSE; }

int32_t StmtPrintLevel(const CPrgElement& node) {
    if (StmtPrintIsDraft(node))
        return StmtPrintIsOneToken(node.GetText()) || StmtPrintIsBracketed(node.GetText()) ? 0 : kStmtPrintLoosest;
    if (const BUILTIN_KEYWORD* row = StmtPrintOperatorRow(node)) return row->level;
    return 0;
}

class StatementPrinter {
public:
    // `top`: the statement printed is a line of its own (not an argument),
    // where a bare name is a call.
    StatementPrinter(std::u16string& out, const CPrgElement* top) : out_(out), top_(top) {}

    // `line`: the node stands where the parser reads "=" as an assignment
    // (the line itself, the last operand of an assignment there).
    void Node(const CPrgElement& node, bool line = false) {
        if (StmtPrintIsDraft(node) || node.GetSubkind() == PRG_SUBKIND_RAW) {
            out_ += node.GetText();
            return;
        }
        if (const BUILTIN_KEYWORD* row = StmtPrintOperatorRow(node)) {
            Operator(node, *row, line);
            return;
        }
        Call(node, line);
    }

private:
    const CPrgElement& Child(const CPrgElement& node, int64_t i) { return *node.GetChildGroup(0)->GetElementAt(i); }

    // A call or a command. Without arguments it is written with "()" inside
    // a line, and bare as a line of its own where the bare name reads as
    // that call ("返回" or "跳出循环" read as written; "如果()", "整数()" or
    // a name longer than 64 units keep their brackets); a text that is no
    // name (an empty argument position, or a line that was never parsed)
    // stays as it is.
    void Call(const CPrgElement& node, bool line) {
        const char16_t* name = node.GetText();
        out_ += name;
        const int64_t count = node.GetChildCount(0);
        if (count == 0 &&
            ((&node == top_ && gIsBareCallName(name, node.GetTextLength())) || !StmtPrintIsName(name)))
            return;
        // "如果 a = 1" reads as a call whose one argument assigns (the "=" is
        // outside brackets); "如果(a = 1)" would compare. Such a call is
        // written without its brackets where the line reads it so.
        if (line && count == 1 && StmtPrintIsName(name) && IsAssignmentToName(Child(node, 0))) {
            out_ += u' ';
            Node(Child(node, 0), true);
            return;
        }
        out_ += u'(';
        for (int64_t i = 0; i < count; ++i) {
            if (i) out_ += u", ";
            Node(Child(node, i));
        }
        out_ += u')';
    }

    // An assignment to a name or to a call's result ("a = 1", "g(x) = 1"):
    // written after a call's name, it stays that call's one argument.
    static bool IsAssignmentToName(const CPrgElement& node) {
        const BUILTIN_KEYWORD* row = StmtPrintOperatorRow(node);
        if (!row || row->id != kBuiltinAssign) return false;
        const CPrgElement& target = *node.GetChildGroup(0)->GetElementAt(0);
        if (target.GetSubkind() == PRG_SUBKIND_RAW) return StmtPrintIsNameToken(target.GetText());
        return target.GetSubkind() == PRG_SUBKIND_NONE && !StmtPrintOperatorRow(target) &&
               StmtPrintIsNameToken(target.GetText());
    }

    void Bracketed(const CPrgElement& node, bool brackets) {
        if (brackets) out_ += u'(';
        Node(node);
        if (brackets) out_ += u')';
    }

    // The object of "." or the array of an array access: a name, a call or
    // another member or array access stands bare, and so does a quoted
    // literal or a logical constant before "."; anything else (a number
    // would swallow the dot, "[" follows only a name or a bracket) is
    // bracketed.
    void Base(const CPrgElement& node, bool member) {
        bool bare = false;
        const char16_t* text = node.GetText();
        if (StmtPrintIsDraft(node) || node.GetSubkind() == PRG_SUBKIND_RAW)
            bare = member ? StmtPrintIsName(text) || ((*text == u'"' || *text == u'\'') && StmtPrintIsOneToken(text))
                          : StmtPrintIsNameToken(text);
        else if (const BUILTIN_KEYWORD* row = StmtPrintOperatorRow(node)) bare = row->level == 1;
        else bare = StmtPrintIsName(text);
        Bracketed(node, !bare);
    }

    void Operator(const CPrgElement& node, const BUILTIN_KEYWORD& row, bool line) {
        const int64_t count = node.GetChildCount(0);
        switch (row.id) {
        case kBuiltinMember:
            Base(Child(node, 0), true);
            for (int64_t i = 1; i < count; ++i) {
                out_ += u'.';
                Node(Child(node, i));
            }
            return;
        case kBuiltinArrayMember:
            Base(Child(node, 0), false);
            for (int64_t i = 1; i < count; ++i) {
                out_ += u'[';
                Node(Child(node, i));
                out_ += u']';
            }
            return;
        case kBuiltinNegate: {
            // "-(-x)" rather than "--x", and a negative number likewise.
            const CPrgElement& operand = Child(node, 0);
            const bool brackets = StmtPrintLevel(operand) >= row.level || operand.GetText()[0] == u'-';
            out_ += u'-';
            Bracketed(operand, brackets);
            return;
        }
        case kBuiltinCast:
            // Never typed: written as the vocabulary describes it.
            out_ += u'(';
            Node(Child(node, 0));
            out_ += u')';
            if (count > 1) Bracketed(Child(node, 1), StmtPrintLevel(Child(node, 1)) > 0);
            return;
        default: break;
        }
        // A binary operator, or a chain of one. An operand of the same level
        // stands bare only where the level groups it anyway: first from the
        // left, last from the right.
        const bool right_to_left = row.flags & kBuiltinRightToLeft;
        for (int64_t i = 0; i < count; ++i) {
            if (i) {
                out_ += u' ';
                out_ += row.name;
                out_ += u' ';
            }
            const CPrgElement& operand = Child(node, i);
            const int32_t level = StmtPrintLevel(operand);
            const bool grouped_anyway = right_to_left ? i == count - 1 : i == 0;
            const bool brackets = level > row.level || (level == row.level && !grouped_anyway);
            if (brackets) {
                Bracketed(operand, true);
            } else if (row.id == kBuiltinAssign && i < count - 1) {
                // "=" assigns only after a name or a ")": a target that
                // ends otherwise ("(真) = 1", "(a + 1) = 2") keeps brackets.
                std::u16string target;
                StatementPrinter(target, nullptr).Node(operand);
                const bool bare = StmtPrintEndsInTarget(target);
                if (!bare) out_ += u'(';
                out_ += target;
                if (!bare) out_ += u')';
            } else {
                Node(operand, line && row.id == kBuiltinAssign && i == count - 1);
            }
        }
    }

    std::u16string& out_;
    const CPrgElement* top_;
};

}  // namespace

std::u16string gPrintStatementTree(const CPrgElement& statement) {
    std::u16string out;
    if (statement.GetType() != PRG_STATEMENT) return out;
    const bool line = !statement.IsStatementArgument();
    StatementPrinter(out, line ? &statement : nullptr).Node(statement, line);
    return out;
}
