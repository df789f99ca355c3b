// A program document's elements as one text, for comparing documents: every
// element's kind, id, texts, flags, attributes and child groups, in order.
#pragma once

#include <string>

#include "platform/wtext.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

// `view`: with the view flags (folding is no undoable change).
inline void gDumpNETree(const CPrgElementGroup* group, bool view, int depth, std::string& out) {
    // A null group prints nothing, because the loop condition checks it.
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        // Two spaces of indent per depth. A child-group marker gets one more space than its
        // element.
        out.append(size_t(depth) * 2, ' ');
        out += std::to_string(e->GetType()) + " #" + std::to_string(e->GetId()) + " s" +
               std::to_string(e->GetSubkind()) + " d" + std::to_string(e->GetDeclFlags());
        // View flags appear only when asked for, so comparisons that concern undo can ignore
        // folding.
        if (view) out += " v" + std::to_string(e->GetViewFlags());
        // A null remark, comment or attribute value prints as empty brackets, so null and empty
        // dump the same.
        out += " [" + gUtf16ToUtf8(e->GetText()) + "] t[" + gUtf16ToUtf8(e->GetTypeText()) + "] r[" +
               gUtf16ToUtf8(e->GetRemarkText() ? e->GetRemarkText() : u"") + "] c[" +
               gUtf16ToUtf8(e->GetCommentText() ? e->GetCommentText() : u"") + "]";
        for (int64_t a = 0; a < e->GetAttributeCount(); ++a) {
            const PRG_ELEMENT_ATTR* attr = e->GetAttributeAt(a);
            out += " @" + gUtf16ToUtf8(attr->GetName()) + "=" + gUtf16ToUtf8(attr->GetValue() ? attr->GetValue() : u"");
        }
        out += "\n";
        // Only child groups 0 and 1 are dumped. An absent group prints no marker, so an absent
        // group and an empty group dump differently.
        for (int g = 0; g < 2; ++g) {
            if (!e->GetChildGroup(g)) continue;
            out.append(size_t(depth) * 2 + 1, ' ');
            out += g == 0 ? "(0)\n" : "(1)\n";
            gDumpNETree(e->GetChildGroup(g), view, depth + 1, out);
        }
    }
}

inline std::string gDumpNETree(const CPrgElementGroup& root, bool view) {
    std::string out;
    gDumpNETree(&root, view, 0, out);
    return out;
}
