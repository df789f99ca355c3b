// The statement parser on any line, as a statement and as an argument; an
// accepted line is printed back and parsed again, and must give the same
// tree (the line a user re-edits reads as the one that was stored).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../fuzzinput.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"
#include "progdoc/stmtparser.h"

namespace {

bool SameTree(const CPrgElement& a, const CPrgElement& b) {
    if (std::u16string(a.GetText()) != b.GetText() || a.GetSubkind() != b.GetSubkind()) return false;
    const int64_t count = a.GetChildCount(0);
    if (count != b.GetChildCount(0)) return false;
    for (int64_t i = 0; i < count; ++i)
        if (!SameTree(*a.GetChildGroup(0)->GetElementAt(i), *b.GetChildGroup(0)->GetElementAt(i))) return false;
    return true;
}

// A statement in a free group; an argument lies in its statement's group 0
// and prints as one.
CPrgElement* NewStatement(CPrgElementGroup& group, bool argument) {
    CPrgElement* statement = group.InsertNewElement(PRG_STATEMENT, 0);
    return argument ? statement->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, 0) : statement;
}

void Fail(const char* what, const std::u16string& line, const std::u16string& printed) {
    std::fprintf(stderr, "%s\n  line:    %s\n  printed: %s\n", what, gUtf16ToUtf8(line).c_str(),
                 gUtf16ToUtf8(printed).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const bool argument_mode = data[0] & 1;
    const std::u16string text = fuzz::UpToZero(fuzz::Text(data + 1, size - 1));
    CPrgElementGroup* group = new CPrgElementGroup(nullptr, nullptr);
    CPrgElement* first = NewStatement(*group, argument_mode);
    if (gParseStatementInto(*first, text.c_str(), argument_mode) == 0) {
        const std::u16string printed = first->GetStatementLineText().GetText();
        CPrgElementGroup* again_group = new CPrgElementGroup(nullptr, nullptr);
        CPrgElement* again = NewStatement(*again_group, argument_mode);
        if (gParseStatementInto(*again, printed.c_str(), argument_mode) != 0)
            Fail("the printed line does not parse", text, printed);
        if (!SameTree(*first, *again) ||
            std::u16string(first->GetCommentText()) != std::u16string(again->GetCommentText()))
            Fail("the printed line reads as another tree", text, printed);
        again_group->Release();
    }
    group->Release();
    return 0;
}
