// Gathering completion candidates: the word before the caret, the chain of
// names it ends, and the sources (remembered names, classes and packages,
// built-in words, local names, class members, "@" attributes, value words
// and choices) in their order.
#include "editor/core/necompletion.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "editor/core/nesettings.h"
#include "editor/core/rowlayout.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Maps a role index to a candidate kind for gGetCandidateKindOfRole; there is one entry for each
// role from 0 to 13, and any other role gets -1 there, which AddElement turns into
// NE_CAND_HISTORY.
constexpr int64_t kRoleKinds[14] = {11, 10, 12, 0, 7, 6, 3, 4, 5, 1, 2, 8, 9, 9};

// Every code unit at or below 32 counts as blank, so tabs, line breaks and other control units are
// skipped just like spaces.
bool IsBlankUnit(char16_t c) { return c <= 32; }

// The second unit is read only when the first is '/', so an empty name stops at its terminator.
bool IsComment(const char16_t* name) { return name[0] == u'/' && name[1] == u'/'; }

// A built-in word of rows 0..50 (same hash and text).
bool IsBuiltinWord(const char16_t* name, int64_t length = -1) {
    // Searches the whole keyword range, rows 0 to kBuiltinKeywordCount - 1.
    return gLookupBuiltinKeyword(name, length, 0, kBuiltinKeywordCount - 1) != nullptr;
}

// A member name that completion may offer.
bool IsOfferableName(const CPrgElement* e) {
    const char16_t* name = e->GetText();
    // Empty names, comment lines starting with "//" and names spelled like built-in words are
    // never offered.
    return name[0] && !IsComment(name) && !IsBuiltinWord(name);
}

// Always returns at least one part: empty text gives one empty part, and neighbouring separators
// give empty parts between them. When splitting at '\n', each part loses one trailing '\r', so
// "a\r\nb" gives "a" and "b".
std::vector<std::u16string> Split(const std::u16string& text, char16_t at) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(at, start);
        std::u16string part = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (at == u'\n' && !part.empty() && part.back() == u'\r') part.pop_back();
        parts.push_back(part);
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Compares package names by hash first, then by text. A null element, or one without a package,
// counts as the empty name with hash 0, so two elements that have no package count as one package.
bool SamePackage(const CPrgElement* a, const CPrgElement* b) {
    const CPrgElement* pa = a ? a->GetPackageElement() : nullptr;
    const CPrgElement* pb = b ? b->GetPackageElement() : nullptr;
    const char16_t* ta = pa ? pa->GetText() : u"";
    const char16_t* tb = pb ? pb->GetText() : u"";
    const uint32_t ha = pa ? pa->GetTextHash() : 0, hb = pb ? pb->GetTextHash() : 0;
    return ha == hb && gTextCmp(ta, tb) == 0;
}

CPrgElement* BaseClassOf(const CPrgDocList* docs, const CPrgElement* cls) {
    if (!docs || !cls) return nullptr;
    // The base class is named by the class's remark text. Leading blanks are skipped, and an empty
    // remark means the class has no base. The lookup runs with the class itself as its context.
    const char16_t* base = cls->GetRemarkText();
    while (*base && IsBlankUnit(*base)) ++base;
    if (!*base) return nullptr;
    return gFindClassByName(*docs, cls, base, nullptr);
}

CPrgElement* ClassOfType(const CPrgDocList* docs, const CPrgElement* e) {
    if (!docs || !e) return nullptr;
    std::u16string type = e->GetDataTypeText();
    while (!type.empty() && (type.back() == u']' || type.back() == u'[' || IsBlankUnit(type.back()))) type.pop_back();
    if (type.empty()) return nullptr;
    return gFindClassByName(*docs, e, type.c_str(), nullptr);
}

// One part of a chain of names: "a", "a()", "a[1]".
struct ChainPart {
    std::u16string name;
    bool called = false;
    bool indexed = false;
    // Marked parts can match only methods or arrays in PartMatchesExactly, never plain names.
    bool Marked() const { return called || indexed; }
};

// A dotted chain read backwards from the caret, with its parts kept first to last. cast is set
// when the first part came from a "(Name)" cast; after_open_bracket is set when the chain, past
// any blanks, follows "(".
struct Chain {
    std::vector<ChainPart> parts;
    bool cast = false;
    bool after_open_bracket = false;
};

// Skips quoted texts from the start; false when a quote is not closed
// before the end.
bool QuotesClosed(const std::u16string& text, int64_t end) {
    // A backslash inside a quote skips the next unit. For the four units "a\" (a quote, a, a
    // backslash, a quote), the backslash hides the last quote, so the text stays unclosed and the
    // answer is false. Each kind of quote closes only itself.
    for (int64_t i = 0; i < end; ++i) {
        const char16_t q = text[size_t(i)];
        if (q != u'"' && q != u'\'') continue;
        bool closed = false;
        for (++i; i < end; ++i) {
            if (text[size_t(i)] == u'\\') {
                ++i;
                continue;
            }
            if (text[size_t(i)] == q) {
                closed = true;
                break;
            }
        }
        if (!closed) return false;
    }
    return true;
}

// The position of the bracket that opens the group closed at `close`
// (text[close] is the closing one); -1 when unbalanced.
int64_t MatchBackward(const std::u16string& text, int64_t close) {
    const char16_t closing = text[size_t(close)];
    // Any closing unit other than ')' or ']' is paired with '{'. Only brackets of the same kind
    // change the depth; other kinds are ignored.
    const char16_t opening = closing == u')' ? u'(' : closing == u']' ? u'[' : u'{';
    int depth = 0;
    // The walk starts on the closing bracket itself, which raises the depth to 1; the opening
    // bracket that brings it back to 0 is the match. In "f(a(b))" with close at index 6, the inner
    // ')' raises the depth to 2, index 3 lowers it to 1, and index 1 is returned.
    for (int64_t i = close; i >= 0; --i) {
        const char16_t c = text[size_t(i)];
        if (c == u'"' || c == u'\'') {
            // Skip a quoted text backwards (escapes taken as written).
            int64_t j = i - 1;
            while (j >= 0 && !(text[size_t(j)] == c && (j == 0 || text[size_t(j - 1)] != u'\\'))) --j;
            // A quote with no earlier partner makes the group count as unbalanced.
            if (j < 0) return -1;
            i = j;
            continue;
        }
        if (c == closing) ++depth;
        else if (c == opening && --depth == 0) return i;
    }
    return -1;
}

// Reads a cast from the inside of a bracket group. After leading blanks it needs "(", then
// identifier units, then ")", and it ignores whatever follows; so the inner text "(Point)p" of
// "((Point)p)" yields "Point". The name must be valid and must not be a built-in word.
bool ReadCast(const std::u16string& inner, std::u16string& name) {
    size_t i = 0;
    while (i < inner.size() && IsBlankUnit(inner[i])) ++i;
    if (i >= inner.size() || inner[i] != u'(') return false;
    size_t start = ++i;
    while (i < inner.size() && gIsNEIdentChar(inner[i])) ++i;
    if (i >= inner.size() || inner[i] != u')') return false;
    name = inner.substr(start, i - start);
    if (!gIsValidNameText(name.c_str(), int64_t(name.size()))) return false;
    return !IsBuiltinWord(name.c_str(), int64_t(name.size()));
}

// Reads the chain that ends at `end`; false when nothing may be offered.
bool ReadChain(const std::u16string& text, int64_t end, Chain& chain) {
    // Walks backwards from end and inserts each part at the front. So "a.b(1)[2].c" comes out as
    // the parts a, b (both called and indexed) and c.
    int64_t pos = end;
    bool first = true;
    for (;;) {
        ChainPart part;
        int64_t p = pos;
        if (first && p > 0 && text[size_t(p - 1)] == u'.') {
            // A trailing "." gives an empty last part.
            chain.parts.insert(chain.parts.begin(), part);
            pos = p - 1;
            first = false;
            continue;
        }
        first = false;
        // Index groups, then a call group.
        for (;;) {
            int64_t q = p;
            while (q > 0 && IsBlankUnit(text[size_t(q - 1)])) --q;
            if (q > 0 && text[size_t(q - 1)] == u']') {
                const int64_t open = MatchBackward(text, q - 1);
                if (open < 0) return false;
                part.indexed = true;
                p = open;
                continue;
            }
            break;
        }
        if (p > 0 && text[size_t(p - 1)] == u')') {
            const int64_t open = MatchBackward(text, p - 1);
            if (open < 0) return false;
            part.called = true;
            const int64_t close = p - 1;
            p = open;
            int64_t start = p;
            while (start > 0 && gIsNEIdentChar(text[size_t(start - 1)])) --start;
            if (start == p) {
                // A bracket group that no name precedes: only a type cast.
                std::u16string name;
                // An indexed cast, or a group that is not "(Name)", ends reading with nothing to
                // offer. A cast becomes an unmarked first part and ends the chain, because nothing
                // before it is read.
                if (part.indexed || !ReadCast(text.substr(size_t(open + 1), size_t(close - open - 1)), name))
                    return false;
                chain.parts.insert(chain.parts.begin(), ChainPart{name, false, false});
                chain.cast = true;
                pos = open;
                break;
            }
        }
        int64_t start = p;
        while (start > 0 && gIsNEIdentChar(text[size_t(start - 1)])) --start;
        part.name = text.substr(size_t(start), size_t(p - start));
        // A call or index with no name before it, such as "(1)[0]", offers nothing.
        if (part.name.empty() && part.Marked()) return false;
        chain.parts.insert(chain.parts.begin(), part);
        pos = start;
        if (start > 0 && text[size_t(start - 1)] == u'.') {
            pos = start - 1;
            continue;
        }
        break;
    }
    int64_t q = pos;
    while (q > 0 && IsBlankUnit(text[size_t(q - 1)])) --q;
    chain.after_open_bracket = q > 0 && text[size_t(q - 1)] == u'(';
    // Empty text still yields one empty unmarked part, so the answer is true and the sources match
    // against an empty pattern.
    return !chain.parts.empty();
}

// --- the gatherer ---

class CGatherer {
public:
    // Fills `out` for one request. chain_ is set by Expression, or directly by Types for type
    // cells, before any source runs.
    CGatherer(const NE_COMPLETION_REQUEST& request, CNECandidateList& out, CInputMethodComparator* matcher)
        : request_(request), out_(out), matcher_(matcher), docs_(request.documents) {}

    // Attribute value mode: the attribute's value type (-1 outside).
    int32_t attr_value_type = -1;
    // The class name that a constant's type must reach, either itself or through its base classes,
    // when attr_value_type is none of 1 to 4.
    std::u16string attr_type_text;

    void Expression(const std::u16string& typed, bool in_statement);
    void History(const std::u16string& typed);
    void Types(const std::u16string& typed, bool with_basic_types);
    void InitialValue(const std::u16string& typed, const std::u16string& word);
    void AttributeNames(const std::u16string& rest);
    void PropertyNames(const std::u16string& typed);
    void ValueWords(const std::u16string& word);

    // Every source loop checks this, so once a source fills the list, the later sources add
    // nothing.
    bool Full() const { return out_.IsFull(); }

private:
    // False when there is no matcher or when the matcher refuses the text; the calling source then
    // adds nothing.
    bool Pattern(const std::u16string& text) { return matcher_ && matcher_->SetPattern(text.c_str()); }
    // Called only after Pattern has answered true, so matcher_ is set here.
    bool Match(const char16_t* name) { return matcher_->IsMatch(name, true); }
    void AddElement(CPrgElement* e, const std::u16string& shown);
    void AddBuiltin(const BUILTIN_KEYWORD& row);
    bool FitsAttribute(const CPrgElement* constant);
    void Members(CPrgElement* cls, size_t position, bool static_only, bool from_inside);
    void ClassesOfDocument(CPrgDocData* doc, size_t position);
    void ClassesAndPackages();
    void BuiltinWords();
    void LocalNames();
    bool PartMatchesExactly(const ChainPart& part, const CPrgElement* e) const;
    void Continue(CPrgElement* e, size_t position);

    const NE_COMPLETION_REQUEST& request_;
    CNECandidateList& out_;
    CInputMethodComparator* matcher_;
    const CPrgDocList* docs_;
    Chain chain_;
    // The edited element after climbing out of argument groups; AddElement never offers it.
    CPrgElement* context_ = nullptr;
    CPrgElement* enclosing_class_ = nullptr;
    bool static_context_ = false;
    bool in_statement_ = false;
    // Elements already added, so an element that two sources find is listed only once.
    std::set<const CPrgElement*> added_;
};

// In attribute-value mode, only packages, classes and constants whose type fits pass. Packages are
// also dropped when their shown text is already listed, because each document has its own package
// element and several documents can share a package component.
void CGatherer::AddElement(CPrgElement* e, const std::u16string& shown) {
    if (Full() || e == context_ || added_.count(e)) return;
    if (attr_value_type >= 0) {
        const int32_t type = e->GetType();
        if (type != PRG_PACKAGE && type != PRG_CLASS && type != PRG_CONSTANT) return;
        if (type == PRG_CONSTANT && !FitsAttribute(e)) return;
    }
    const int64_t kind = gGetCandidateKindOfRole(e->GetRole());
    if (e->GetType() == PRG_PACKAGE) {
        if (out_.HasText(shown)) return;
    }
    added_.insert(e);
    out_.Add(shown, kind < 0 ? NE_CAND_HISTORY : kind, e);
}

// The row is kept as the source so that gResolveNameAt can cast it back. A word whose text is
// already listed is not added again.
void CGatherer::AddBuiltin(const BUILTIN_KEYWORD& row) {
    const std::u16string name = row.name;
    if (Full() || out_.HasText(name)) return;
    out_.Add(name, NE_CAND_BUILTIN, &row);
}

// Whether a constant may stand as the attribute's value.
bool CGatherer::FitsAttribute(const CPrgElement* constant) {
    // The basic type comes from the declared type when that names a basic type. With no declared
    // type, it comes from the kind of literal in the remark text. Any other declared type leaves
    // basic at -1, so only the class case below can accept the constant.
    int32_t basic = -1;
    const char16_t* type = constant->GetDataTypeText();
    if (const BUILTIN_KEYWORD* row = gLookupBuiltinKeyword(type, -1, kBuiltinLastBasicType)) {
        basic = row->id;
    } else if (!type[0]) {
        switch (gClassifyLiteral(constant->GetRemarkText(), false)) {
        case kLiteralInteger: basic = kBuiltinInt; break;
        case kLiteralFloat: basic = kBuiltinDouble; break;
        case kLiteralBool: basic = kBuiltinBool; break;
        case kLiteralText: basic = kBuiltinText; break;
        default: return false;
        }
    }
    // Value types 1 and 2 accept any basic id up to kBuiltinDouble, 3 accepts only the bool type,
    // and 4 only the text type. Any other value type needs a class-typed constant whose class, or
    // one of its bases, is the wanted class; the seen set ends the walk if the base classes form a
    // cycle.
    switch (attr_value_type) {
    case 1:
    case 2: return basic >= 0 && basic <= kBuiltinDouble;
    case 3: return basic == kBuiltinBool;
    case 4: return basic == kBuiltinText;
    default: {
        if (basic >= 0 || !docs_) return false;
        CPrgElement* wanted = gFindClassByName(*docs_, request_.element, attr_type_text.c_str(), nullptr);
        std::set<const CPrgElement*> seen;
        for (CPrgElement* c = ClassOfType(docs_, constant); c && seen.insert(c).second; c = BaseClassOf(docs_, c))
            if (c == wanted) return true;
        return false;
    }
    }
}

bool CGatherer::PartMatchesExactly(const ChainPart& part, const CPrgElement* e) const {
    // Names compare exactly, case included. A method needs a call and no index, an array (a
    // declared type ending in "]") needs an index and no call, and any other member needs neither.
    // So "list[0]" continues through a variable typed "Item[]", but "list()" does not.
    if (part.name != e->GetText()) return false;
    const bool method = e->GetType() == PRG_METHOD;
    const std::u16string type = e->GetDataTypeText();
    const bool array = !type.empty() && type.back() == u']';
    if (method) return part.called && !part.indexed;
    if (array) return part.indexed && !part.called;
    return !part.Marked();
}

// A matched earlier part goes on through its declared type's class.
void CGatherer::Continue(CPrgElement* e, size_t position) {
    // Members of the enclosing class are reached from inside, so its non-public members are
    // offered too.
    CPrgElement* cls = ClassOfType(docs_, e);
    if (cls) Members(cls, position + 1, false, cls == enclosing_class_);
}

void CGatherer::Members(CPrgElement* cls, size_t position, bool static_only, bool from_inside) {
    // At the chain's last position, members are matched against that part's text as the pattern.
    // At earlier positions a member must match the part exactly, and the search continues through
    // that member's type. The class is searched first, then each base, with seen guarding against
    // cycles.
    if (!cls || position >= chain_.parts.size()) return;
    const bool last = position + 1 == chain_.parts.size();
    const ChainPart& part = chain_.parts[position];
    if (last && !Pattern(part.name)) return;
    std::set<const CPrgElement*> seen;
    for (CPrgElement* c = cls; c && !Full() && seen.insert(c).second; c = BaseClassOf(docs_, c)) {
        CPrgElementGroup* group = c->GetChildGroup(1);
        for (int64_t i = 0; group && i < group->GetCount() && !Full(); ++i) {
            CPrgElement* m = group->GetElementAt(i);
            const int32_t type = m->GetType();
            if (type != PRG_CONSTANT && type != PRG_VARIABLE && type != PRG_METHOD) continue;
            if (!IsOfferableName(m)) continue;
            const int32_t flags = m->GetDeclFlags();
            // Seen from outside, a member shows when it is public, when it is a method of subkind
            // 0 or 1, or when it is a property variable.
            if (!from_inside) {
                const bool visible = (flags & PRG_DECL_PUBLIC) ||
                                     (type == PRG_METHOD && (m->GetSubkind() == 0 || m->GetSubkind() == 1)) ||
                                     (type == PRG_VARIABLE && m->IsPropertyVariable());
                if (!visible) continue;
            }
            // A static-only search still offers constants, even those without the static flag.
            if (static_only && !(flags & PRG_DECL_STATIC) && type != PRG_CONSTANT) continue;
            if (last) {
                // At the last part, an indexed text rules out methods, and a called text allows
                // only methods.
                if (type == PRG_METHOD && part.indexed) continue;
                if (part.called && type != PRG_METHOD) continue;
                if (Match(m->GetText())) AddElement(m, m->GetText());
            } else if (PartMatchesExactly(part, m)) {
                Continue(m, position);
                if (last || Full()) break;
                // The nested search may have changed the matcher, so the last part's text is set
                // again for the members and sources that follow.
                Pattern(chain_.parts.back().name);
            }
        }
    }
}

void CGatherer::ClassesOfDocument(CPrgDocData* doc, size_t position) {
    // Only the top-level classes in the document's root group are looked at, and a class from
    // another package must have the public flag.
    if (position >= chain_.parts.size()) return;
    const bool last = position + 1 == chain_.parts.size();
    const ChainPart& part = chain_.parts[position];
    // A call or index on a class name offers nothing.
    if (part.Marked()) return;
    if (last && !Pattern(part.name)) return;
    CPrgElementGroup& root = doc->GetRootGroup();
    for (int64_t i = 0; i < root.GetCount() && !Full(); ++i) {
        CPrgElement* cls = root.GetElementAt(i);
        if (cls->GetType() != PRG_CLASS) continue;
        if (!SamePackage(cls, request_.element) && !(cls->GetDeclFlags() & PRG_DECL_PUBLIC)) continue;
        if (last) {
            if (Match(cls->GetText())) AddElement(cls, cls->GetText());
        } else if (part.name == cls->GetText()) {
            // A class whose name matches continues into its members. Only static members are
            // offered, unless the chain began with a cast, where the name stands for an instance.
            Members(cls, position + 1, !chain_.cast, cls == enclosing_class_);
            Pattern(chain_.parts.back().name);
        }
    }
}

void CGatherer::ClassesAndPackages() {
    // A called or indexed first part cannot be a class or a package, so nothing is gathered.
    if (!docs_ || chain_.parts[0].Marked()) return;
    for (int64_t d = 0; d < docs_->GetCount() && !Full(); ++d) {
        CPrgDocData* doc = docs_->GetAt(d)->doc;
        ClassesOfDocument(doc, 0);
        CPrgElement* package = doc->GetPackageElement();
        if (!package || !package->GetText()[0] || Full()) continue;
        // Each document's package name is matched against the chain one component at a time. For
        // package "a.b": the chain "a" offers "a"; "a.x" offers "b" if it matches "x"; and "a.b.C"
        // passes both components, then looks at the document's classes from the third part.
        const std::vector<std::u16string> components = Split(package->GetText(), u'.');
        const size_t parts = chain_.parts.size();
        size_t k = 0;
        bool failed = false;
        for (; k < parts && k < components.size(); ++k) {
            const ChainPart& part = chain_.parts[k];
            if (part.Marked()) {
                failed = true;
                break;
            }
            if (k + 1 == parts) {
                if (Pattern(part.name) && Match(components[k].c_str())) AddElement(package, components[k]);
                failed = true;  // the chain ends here
                break;
            }
            if (part.name != components[k]) {
                failed = true;
                break;
            }
        }
        // Classes are reached only when every component matched and the chain still has parts
        // left.
        if (!failed && k == components.size() && k < parts) ClassesOfDocument(doc, k);
    }
}

void CGatherer::BuiltinWords() {
    // Built-in words are offered only in statement text, never in attribute values, raw text
    // lines, or re-parsed statements that start with "@".
    if (!in_statement_ || attr_value_type >= 0) return;
    const CPrgElement* e = request_.element;
    if (e && e->GetType() == PRG_STATEMENT) {
        if (e->IsRawTextLine()) return;
        if (e->GetSubkind() == PRG_SUBKIND_REPARSE) {
            const char16_t* t = e->GetText();
            while (*t && IsBlankUnit(*t)) ++t;
            if (*t == u'@') return;
        }
    }
    const ChainPart& first = chain_.parts[0];
    if (chain_.parts.size() == 1) {
        if (!Pattern(first.name)) return;
        // For a single part, the first id offered depends on the text: kBuiltinWhile onward when
        // the part is called, every word after an open bracket, and kBuiltinThis onward otherwise.
        // this and super are left out in a static method, words starting with "$" are never
        // offered, and a word matches through either its name or its target name.
        const int32_t from = first.called ? kBuiltinWhile : chain_.after_open_bracket ? 0 : kBuiltinThis;
        for (int32_t id = from; id < kBuiltinKeywordCount && !Full(); ++id) {
            if (static_context_ && (id == kBuiltinThis || id == kBuiltinSuper)) continue;
            const BUILTIN_KEYWORD* row = gGetBuiltinKeyword(id);
            if (!row || !row->name[0]) continue;
            if (row->name[0] == u'$') continue;
            if (Match(row->name) || (row->target_name[0] && Match(row->target_name))) AddBuiltin(*row);
        }
        return;
    }
    // With more than one part, only "this." and "super." chains are followed, and only in an
    // instance method. this reaches the enclosing class from inside; super reaches its base class
    // as if from outside.
    if (first.Marked() || static_context_ || !enclosing_class_) return;
    const std::u16string this_word = gGetBuiltinKeyword(kBuiltinThis)->name;
    const std::u16string super_word = gGetBuiltinKeyword(kBuiltinSuper)->name;
    if (first.name == this_word) Members(enclosing_class_, 1, false, true);
    else if (first.name == super_word) {
        CPrgElement* base = BaseClassOf(docs_, enclosing_class_);
        if (base) Members(base, 1, false, false);
    }
}

void CGatherer::LocalNames() {
    const ChainPart& first = chain_.parts[0];
    // A local name is never called, so a called first part ends the search here.
    if (first.called || !context_) return;
    const bool one = chain_.parts.size() == 1;
    if (one && !Pattern(first.name)) return;
    auto consider = [&](CPrgElement* e) {
        if (!IsOfferableName(e)) return;
        if (one) {
            if (Match(e->GetText())) AddElement(e, e->GetText());
        } else if (PartMatchesExactly(first, e)) {
            Continue(e, 0);
            Pattern(chain_.parts.back().name);
        }
    };
    // Walks up from the context through statement bodies (child group 1), checking the siblings
    // before each element, nearest first, so only names declared earlier are offered. Reaching the
    // method adds its parameters and stops the walk; any other kind of parent also ends it. In
    // attribute-value mode only constants count.
    CPrgElement* at = context_;
    while (at && !Full()) {
        CPrgElement* parent = at->GetParentElement();
        if (!parent || at->GetParentGroupIndex() != 1) return;
        if (parent->GetType() != PRG_STATEMENT && parent->GetType() != PRG_METHOD) return;
        CPrgElementGroup* group = at->GetParentGroup();
        for (int64_t i = group->IndexOfElement(at) - 1; i >= 0 && !Full(); --i) {
            CPrgElement* e = group->GetElementAt(i);
            if (e->GetType() == PRG_CONSTANT || (e->GetType() == PRG_VARIABLE && attr_value_type < 0)) consider(e);
        }
        if (parent->GetType() == PRG_METHOD) {
            if (attr_value_type < 0) {
                CPrgElementGroup* params = parent->GetChildGroup(0);
                for (int64_t i = 0; params && i < params->GetCount() && !Full(); ++i) consider(params->GetElementAt(i));
            }
            return;
        }
        at = parent;
    }
}

void CGatherer::Expression(const std::u16string& typed, bool in_statement) {
    in_statement_ = in_statement;
    // An unclosed quote before the caret puts the caret inside a text literal, so nothing is
    // offered.
    if (!QuotesClosed(typed, int64_t(typed.size()))) return;
    // An empty attribute value gives one empty part, which lists everything that may stand there;
    // this happens only for elements whose type is PRG_PACKAGE or later.
    if (typed.empty() && attr_value_type >= 0) {
        const int32_t type = request_.element ? request_.element->GetType() : -1;
        if (type < PRG_PACKAGE) return;
        chain_.parts.push_back(ChainPart{});
    } else if (!ReadChain(typed, int64_t(typed.size()), chain_)) {
        return;
    }
    // The context: the outermost statement holding the caret's element
    // through argument groups.
    context_ = request_.element;
    while (context_ && context_->GetType() == PRG_STATEMENT && context_->GetParentGroupIndex() == 0) {
        CPrgElement* parent = context_->GetParentElement();
        if (!parent || parent->GetType() != PRG_STATEMENT) break;
        context_ = parent;
    }
    enclosing_class_ = context_ ? (context_->GetType() == PRG_CLASS ? context_ : context_->FindEnclosingClass())
                                : nullptr;
    const CPrgElement* method = context_ ? (context_->GetType() == PRG_METHOD ? context_ : context_->FindEnclosingMethod())
                                         : nullptr;
    // A method with the static flag makes the context static. This hides this and super, and
    // limits the enclosing class's members to static ones and constants.
    static_context_ = method && (method->GetDeclFlags() & PRG_DECL_STATIC);

    // The sources run in a fixed order, each skipped once the list is full: classes and packages,
    // then built-in words, then local names, then members of the enclosing class seen from inside.
    // This order also decides which candidate gResolveNameAt picks first.
    ClassesAndPackages();
    if (!Full()) BuiltinWords();
    if (!Full()) LocalNames();
    if (!Full() && enclosing_class_) Members(enclosing_class_, 0, static_context_, true);
}

void CGatherer::History(const std::u16string& typed) {
    // Remembered names carry no source and are skipped when their text is already listed.
    if (!request_.history || !Pattern(typed)) return;
    for (int64_t i = 0; i < request_.history->GetNameCount() && !Full(); ++i) {
        const char16_t* name = request_.history->GetName(i);
        if (name && Match(name) && !out_.HasText(name)) out_.Add(name, NE_CAND_HISTORY);
    }
}

void CGatherer::Types(const std::u16string& typed, bool with_basic_types) {
    // A qualified type is split into unmarked parts, so "a.b.Po" is matched as the package "a.b"
    // followed by the class pattern "Po".
    if (typed.find(u'.') != std::u16string::npos) {
        // A qualified name: the package's components, then its classes.
        chain_.parts.clear();
        for (const std::u16string& part : Split(typed, u'.')) chain_.parts.push_back(ChainPart{part});
        ClassesAndPackages();
        return;
    }
    chain_.parts.assign(1, ChainPart{typed});
    ClassesAndPackages();
    // Basic types are added only for type cells, after the classes, using ids 0 to
    // kBuiltinLastBasicType, and without checking for text already listed.
    if (with_basic_types && !Full() && Pattern(typed)) {
        for (int32_t id = 0; id <= kBuiltinLastBasicType && !Full(); ++id) {
            const BUILTIN_KEYWORD* row = gGetBuiltinKeyword(id);
            if (row && Match(row->name)) out_.Add(row->name, NE_CAND_BASIC_TYPE);
        }
    }
}

void CGatherer::ValueWords(const std::u16string& word) {
    if (!Pattern(word)) return;
    // Offers the two truth words, each one only when its name matches.
    for (int32_t id : {kBuiltinTrue, kBuiltinFalse}) {
        const BUILTIN_KEYWORD* row = gGetBuiltinKeyword(id);
        if (row && !Full() && Match(row->name)) out_.Add(row->name, NE_CAND_BUILTIN);
    }
}

void CGatherer::InitialValue(const std::u16string& typed, const std::u16string& word) {
    ValueWords(word);
    // Choices are offered only when the word is the whole typed text, with nothing before it. Each
    // line of the element's choice list is one choice, and empty lines are skipped.
    if (word != typed || Full() || !request_.element) return;
    const char16_t* choices = nullptr;
    request_.element->GetValueDetailType(&choices);
    if (!choices || !choices[0] || !Pattern(word)) return;
    for (const std::u16string& choice : Split(choices, u'\n'))
        if (!choice.empty() && !Full() && Match(choice.c_str())) out_.Add(choice, NE_CAND_CHOICE);
}

// Decides whether a descriptor applies to an element. Its name must start with "@"; value_kind
// must be 0 exactly when a class type name is given; a project attribute needs a dotted name; the
// validator, if there is one, must accept the element; and an element_type of -1 admits any type.
bool DescriptorAdmits(const ATTR_DESCRIPTOR& d, const CPrgElement* e, bool project_table) {
    const char16_t* name = d.name.name;
    if (!name || name[0] != u'@') return false;
    const bool class_typed = d.class_type_name && d.class_type_name[0];
    if ((d.value_kind == 0) != class_typed) return false;
    if (project_table && std::u16string_view(name).find(u'.') == std::u16string_view::npos) return false;
    if (d.validator && !d.validator(e->GetType(), e->GetSubkind(), e->GetRole(), d.user_data)) return false;
    return d.element_type == -1 || d.element_type == e->GetType();
}

void CGatherer::AttributeNames(const std::u16string& rest) {
    const CPrgElement* e = request_.element;
    if (!e || !Pattern(rest)) return;
    // The built-in table is searched before the project's table, and each ends at a descriptor
    // whose id is 0. Names are shown without their "@".
    const ATTR_DESCRIPTOR* tables[2] = {gGetNEBuiltinAttributeTable(), request_.project_attributes};
    for (int t = 0; t < 2 && !Full(); ++t)
        for (const ATTR_DESCRIPTOR* d = tables[t]; d && d->id != 0 && !Full(); ++d) {
            if (!DescriptorAdmits(*d, e, t == 1)) continue;
            const char16_t* shown = d->name.name + 1;
            // The dots of a dotted name ("安卓.窗口.布局") are never typed
            // here (the typed rest is a name): it matches without them too,
            // so that pinyin runs on over them ("anzxt" for 安卓.系统需求).
            bool hit = Match(shown);
            if (!hit && std::u16string_view(shown).find(u'.') != std::u16string_view::npos) {
                std::u16string undotted(shown);
                std::erase(undotted, u'.');
                hit = Match(undotted.c_str());
            }
            if (hit && !out_.HasText(shown)) out_.Add(shown, NE_CAND_ATTRIBUTE);
        }
}

// An element's properties are the member variables (found by role) and the subkind-0 methods of
// its declared type's class and that class's bases. added_ drops any element already listed.
void CGatherer::PropertyNames(const std::u16string& typed) {
    const CPrgElement* e = request_.element;
    if (!e || !Pattern(typed)) return;
    CPrgElement* cls = ClassOfType(docs_, e);
    std::set<const CPrgElement*> seen;
    for (CPrgElement* c = cls; c && !Full() && seen.insert(c).second; c = BaseClassOf(docs_, c)) {
        CPrgElementGroup* group = c->GetChildGroup(1);
        for (int64_t i = 0; group && i < group->GetCount() && !Full(); ++i) {
            CPrgElement* m = group->GetElementAt(i);
            const bool property = (m->GetType() == PRG_VARIABLE && m->GetRole() == PRG_ROLE_MEMBER_VARIABLE) ||
                                  (m->GetType() == PRG_METHOD && m->GetSubkind() == 0);
            if (!property || !IsOfferableName(m) || !Match(m->GetText())) continue;
            if (added_.insert(m).second) out_.Add(m->GetText(), gGetCandidateKindOfRole(m->GetRole()));
        }
    }
}

}  // namespace

// Roles 0 to 13 index kRoleKinds; any other role gives -1.
int64_t gGetCandidateKindOfRole(int32_t role) { return role >= 0 && role < 14 ? kRoleKinds[role] : -1; }

// Refuses once the list is full. Texts, items and sources grow together, so index i of GetAt and
// of GetSource describe the same candidate.
bool CNECandidateList::Add(const std::u16string& text, int64_t kind, const void* source) {
    if (IsFull()) return false;
    texts_.push_back(text);
    items_.push_back(NE_CANDIDATE{texts_.back().c_str(), kind, 0});
    sources_.push_back(source);
    return true;
}

bool CNECandidateList::HasText(const std::u16string& text) const {
    // A linear search over every text listed so far.
    return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
}

void CNECandidateList::Clear() {
    items_.clear();
    sources_.clear();
    texts_.clear();
}

const ATTR_DESCRIPTOR* gGetNEBuiltinAttributeTable() {
    struct Row {
        int32_t value_kind;
        const char16_t* choices;
        bool member_filter;  // classes, methods and member variables only
        int32_t element_type;
    };
    // The rows follow the order of gGetBuiltinAttributeNames, one row for each built-in attribute.
    static const Row rows[kBuiltinAttributeCount] = {
        {kLiteralBool, u"", false, PRG_VARIABLE},
        {kLiteralInteger, u"\n颜色\n文件名\n字体\n定宽字体", true, -1},
        {kLiteralText, u"", true, -1},
        {kLiteralText, u"", true, -1},
        {kLiteralBool, u"", false, PRG_CLASS},
        {kLiteralInteger, u"字节\n短整数\n字符\n整数\n长整数\n小数\n逻辑型\n文本型\n文本到ID", false, PRG_CLASS},
        {kLiteralText, u"", false, -1},
        {kLiteralBool, u"", false, PRG_METHOD},
        {kLiteralText, u"", false, PRG_CLASS},
        {kLiteralBool, u"", false, PRG_CLASS},
        {kLiteralBool, u"", false, PRG_METHOD},
        {kLiteralText, u"", false, PRG_CLASS},
    };
    // Built once, on the first call. Ids run upward from 0x80000001, so none of them is 0, while
    // the extra zeroed descriptor at the end has id 0 and ends every loop over the table. A row
    // with member_filter gets a validator that accepts classes, methods and member variables.
    static const ATTR_DESCRIPTOR* table = [] {
        static ATTR_DESCRIPTOR descriptors[kBuiltinAttributeCount + 1] = {};
        for (int i = 0; i < kBuiltinAttributeCount; ++i) {
            ATTR_DESCRIPTOR& d = descriptors[i];
            d.id = 0x80000001u + uint32_t(i);
            d.name = gGetBuiltinAttributeNames()[i];
            d.description = u"";
            d.value_kind = rows[i].value_kind;
            d.class_type_name = u"";
            d.choice_list = rows[i].choices;
            d.file_filter = u"";
            d.validator = rows[i].member_filter ? +[](int32_t type, int32_t, int32_t role, intptr_t) {
                return type == PRG_CLASS || type == PRG_METHOD || role == PRG_ROLE_MEMBER_VARIABLE;
            } : nullptr;
            d.element_type = rows[i].element_type;
            d.name_list_index = -1;
        }
        return descriptors;
    }();
    return table;
}

// Clears out first, so a false answer always leaves an empty list. A list needs an editable, shown
// caret, a comparator, an element, and either a statement row or a member row.
bool gGatherCompletion(const NE_COMPLETION_REQUEST& request, CNECandidateList& out) {
    out.Clear();
    // 1. Where a list may show.
    if (request.read_only || !request.caret_shown || !request.comparator || !request.element) return false;
    const bool member_row = request.row_kind >= NE_ROW_RETURN && request.row_kind <= NE_ROW_LOCAL_VARIABLE;
    if (!member_row && request.row_kind != NE_ROW_STATEMENT) return false;
    // 2. The caret at the end of the text or before a non-identifier.
    const std::u16string& text = request.text;
    const int64_t caret = request.caret;
    if (caret < 0 || caret > int64_t(text.size())) return false;
    // A caret that sits just before an identifier unit is inside a word, so nothing is offered.
    if (caret < int64_t(text.size()) && gIsNEIdentChar(text[size_t(caret)])) return false;
    // 3. Leading blanks, the word and the character before it.
    int64_t first = 0;
    while (first < int64_t(text.size()) && IsBlankUnit(text[size_t(first)])) ++first;
    if (caret < first) return false;
    int64_t word_start = caret;
    while (word_start > first && gIsNEIdentChar(text[size_t(word_start - 1)])) --word_start;
    // For "  foo.ba" with the caret at the end: first is 2, word is "ba", before_word is ".",
    // before_caret is "a", typed is "foo.ba", and whole is false.
    const std::u16string word = text.substr(size_t(word_start), size_t(caret - word_start));
    const char16_t before_word = word_start > first ? text[size_t(word_start - 1)] : 0;
    const char16_t before_caret = caret > first ? text[size_t(caret - 1)] : 0;
    const bool whole = word_start == first && caret == int64_t(text.size());
    const std::u16string typed = text.substr(size_t(first), size_t(caret - first));
    // 4. Whether this cell offers a list.
    const int32_t cell = request.cell_kind;
    bool offer = false;
    // Each cell kind offers the list only where its rule holds. Statement text needs an identifier
    // unit or "." before the caret; a name cell needs the whole text; an initial value needs an
    // identifier unit; an attribute name must come right after a leading "@" or be the whole text.
    // Types, base classes and attribute values also allow a "." before the word, and attribute
    // values allow "@" as well.
    switch (cell) {
    case NE_CELL_TEXT:
        offer = request.row_kind == NE_ROW_STATEMENT && before_caret && (gIsNEIdentChar(before_caret) || before_caret == u'.');
        break;
    case NE_CELL_NAME: offer = whole; break;
    case NE_CELL_INITIAL_VALUE: offer = before_caret && gIsNEIdentChar(before_caret); break;
    case NE_CELL_ATTR_NAME:
        if (first < int64_t(text.size()) && text[size_t(first)] == u'@') offer = word_start == first + 1;
        else offer = whole;
        break;
    case NE_CELL_TYPE:
    case NE_CELL_BASE_CLASS: offer = whole || before_word == u'.'; break;
    case NE_CELL_ATTR_VALUE: offer = whole || before_word == u'.' || before_word == u'@'; break;
    default: break;
    }
    if (!offer) return false;

    CGatherer gatherer(request, out, request.comparator);
    CPrgElement* e = request.element;
    // 6. The sources of the cell.
    switch (cell) {
    case NE_CELL_NAME:
        // Name-cell text that is not a valid name offers nothing; empty text still lists
        // remembered names.
        if (!typed.empty() && !gIsValidNameText(typed.c_str(), int64_t(typed.size()))) break;
        gatherer.History(typed);
        break;
    case NE_CELL_TYPE:
    case NE_CELL_BASE_CLASS: gatherer.Types(typed, cell == NE_CELL_TYPE); break;
    case NE_CELL_INITIAL_VALUE:
        // Only the first line of an initial value offers a list.
        if (request.line > 0) break;
        gatherer.InitialValue(typed, word);
        break;
    case NE_CELL_ATTR_NAME:
        if (!typed.empty() && typed[0] == u'@') {
            const std::u16string rest = typed.substr(1);
            if (!rest.empty() && !gIsValidNameText(rest.c_str(), int64_t(rest.size()))) break;
            gatherer.AttributeNames(rest);
        } else {
            gatherer.PropertyNames(typed);
        }
        break;
    case NE_CELL_ATTR_VALUE: {
        // The line picks the attribute whose value is being edited. A value of type 3 offers only
        // the truth words; any other goes through Expression in attribute mode, which offers no
        // built-in words.
        if (request.line < 0 || request.line >= e->GetAttributeCount()) break;
        NE_ATTR_DESC desc;
        const PRG_ELEMENT_ATTR* attribute = e->GetAttributeAt(request.line);
        gResolveAttribute(e, attribute->GetName(), request.documents, request.project_attributes, desc);
        if (desc.value_type == 3) {
            gatherer.ValueWords(word);
            break;
        }
        gatherer.attr_value_type = desc.value_type;
        gatherer.attr_type_text = desc.type_text;
        gatherer.Expression(typed, false);
        break;
    }
    case NE_CELL_TEXT: gatherer.Expression(typed, true); break;
    default: break;
    }
    // True when at least one candidate was gathered.
    return out.GetCount() > 0;
}

// --- resolution for tips ---

namespace {

// The exact matcher of tips: whole names ignoring case.
class CExactComparator : public CInputMethodComparator {
public:
    // Accepts any pattern, and IsMatch compares whole names ignoring case, so the gatherer yields
    // only exact names. Release answers 1 and does nothing else.
    bool SetPattern(const char16_t* text) override {
        pattern_ = text ? text : u"";
        return true;
    }
    bool IsMatch(const char16_t* name, bool) override { return gTextICmp(name, pattern_.c_str()) == 0; }
    int Release(intptr_t) override { return 1; }

private:
    std::u16string pattern_;
};

}  // namespace

// Finds the identifier around position, bounded by end. An unqualified built-in word is resolved
// directly; any other name is resolved by running the gatherer, with the exact matcher, on the
// text up to the name's end.
bool gResolveNameAt(CPrgElement* context, const std::u16string& text, int64_t end, int64_t position,
                    const CPrgDocList* documents, NE_RESOLVED_NAME& out) {
    out = NE_RESOLVED_NAME{};
    end = std::min<int64_t>(end, int64_t(text.size()));
    if (!context || position < 0 || position > end) return false;
    int64_t start = position, stop = position;
    while (start > 0 && gIsNEIdentChar(text[size_t(start - 1)])) --start;
    while (stop < end && gIsNEIdentChar(text[size_t(stop)])) ++stop;
    if (start == stop) return false;
    const std::u16string name = text.substr(size_t(start), size_t(stop - start));
    // Built-in words first when the name stands alone.
    const bool qualified = start > 0 && text[size_t(start - 1)] == u'.';
    // Only a name that does not follow a "." can be a built-in word.
    if (!qualified) {
        if (const BUILTIN_KEYWORD* row = gLookupBuiltinKeyword(name.c_str(), int64_t(name.size()), 0,
                                                               kBuiltinKeywordCount - 1)) {
            out.keyword = row;
            return true;
        }
    }
    // The chain up to the name's end, gathered with the exact matcher.
    CExactComparator exact;
    NE_COMPLETION_REQUEST request;
    request.element = context;
    request.row_kind = NE_ROW_STATEMENT;
    request.cell_kind = NE_CELL_TEXT;
    request.comparator = &exact;
    request.documents = documents;
    CNECandidateList list;
    CGatherer gatherer(request, list, &exact);
    // The chain up to the name's end: the first exact candidate.
    std::u16string typed = text.substr(0, size_t(stop));
    gatherer.Expression(typed, true);
    // The first candidate with this name and a source wins, so the gathering order decides: a
    // class with that name comes before a local or a member. A built-in candidate's source is its
    // keyword row; every other source is an element.
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        const NE_CANDIDATE& c = list.GetAt(i);
        if (gTextICmp(c.text, name.c_str()) != 0 || !list.GetSource(i)) continue;
        if (c.kind == NE_CAND_BUILTIN) out.keyword = static_cast<const BUILTIN_KEYWORD*>(list.GetSource(i));
        else out.element = const_cast<CPrgElement*>(static_cast<const CPrgElement*>(list.GetSource(i)));
        return true;
    }
    return false;
}

// Finds the call whose argument list holds the caret, and the zero-based index of the argument.
// Quoted units are marked from the start, then a walk back from the caret counts commas at depth
// 0. For "f(a, g(b, c), " with the caret at the end, it sets open_bracket to 1 and argument to 2.
bool gFindCallArgument(const std::u16string& text, int64_t caret, int64_t* open_bracket, int64_t* argument) {
    caret = std::min<int64_t>(caret, int64_t(text.size()));
    // Quoted texts are found from the start: mark their units.
    std::vector<bool> quoted(size_t(caret), false);
    for (int64_t i = 0; i < caret; ++i) {
        const char16_t q = text[size_t(i)];
        if (q != u'"' && q != u'\'') continue;
        quoted[size_t(i)] = true;
        for (++i; i < caret; ++i) {
            quoted[size_t(i)] = true;
            if (text[size_t(i)] == u'\\') {
                // The unit after an escape is marked as quoted too, so an escaped quote does not
                // end the text.
                if (i + 1 < caret) quoted[size_t(++i)] = true;
                continue;
            }
            if (text[size_t(i)] == q) break;
        }
    }
    int64_t count = 0;
    int depth = 0;
    for (int64_t i = caret - 1; i >= 0; --i) {
        if (quoted[size_t(i)]) continue;
        const char16_t c = text[size_t(i)];
        // Bracket kinds are not paired, so any closing bracket raises the depth and any opening
        // one lowers it.
        if (c == u')' || c == u']' || c == u'}') ++depth;
        else if (c == u'(' || c == u'[' || c == u'{') {
            if (depth > 0) {
                --depth;
                continue;
            }
            // The nearest unmatched opening bracket must be "("; inside "[" or "{" there is no
            // call argument, and the outputs are left unchanged.
            if (c != u'(') return false;
            *open_bracket = i;
            *argument = count;
            return true;
        } else if (c == u',' && depth == 0) {
            ++count;
        }
    }
    return false;
}

// Resolves an attribute of element by name. Names starting with "@" come from the descriptor
// tables; any other name is a property of the class of a variable's type.
bool gResolveAttribute(const CPrgElement* element, const char16_t* name, const CPrgDocList* documents,
                       const ATTR_DESCRIPTOR* project_attributes, NE_ATTR_DESC& out) {
    out = NE_ATTR_DESC{};
    if (!element || !name || !name[0]) return false;
    if (name[0] == u'@') {
        const uint32_t hash = gPrgTextHash(name);
        const ATTR_DESCRIPTOR* tables[2] = {gGetNEBuiltinAttributeTable(), project_attributes};
        for (int t = 0; t < 2; ++t)
            for (const ATTR_DESCRIPTOR* d = tables[t]; d && d->id != 0; ++d) {
                if (!DescriptorAdmits(*d, element, t == 1) || !gMatchBuiltinAttributeName(*d, name, hash)) continue;
                out.name = d->name.name;
                // A bool value gives type 3, text gives 4, float gives 2, a class-typed kind
                // (value_kind 0) gives 0, and every other kind gives 1. An edit hint from 1 to 4
                // becomes the detail kind.
                switch (d->value_kind) {
                case kLiteralBool: out.value_type = 3; break;
                case kLiteralText: out.value_type = 4; break;
                case kLiteralFloat: out.value_type = 2; break;
                case 0: out.value_type = 0; break;
                default: out.value_type = 1; break;
                }
                out.type_text = d->class_type_name ? d->class_type_name : u"";
                out.flags = d->flags & kAttrDescAllowsSuffix ? 1u : 0u;
                out.remark = d->description ? d->description : u"";
                out.choices = d->choice_list ? d->choice_list : u"";
                out.extra_text = d->file_filter ? d->file_filter : u"";
                // The table's edit hint is the value-detail kind of the value.
                if (d->edit_hint >= 1 && d->edit_hint <= 4) out.detail_kind = int32_t(d->edit_hint);
                return true;
            }
        return false;
    }
    // Only variables have properties, and the document list is needed to find classes.
    if (element->GetType() != PRG_VARIABLE || !documents) return false;
    CPrgElement* cls = ClassOfType(documents, element);
    std::set<const CPrgElement*> seen;
    for (CPrgElement* c = cls; c && seen.insert(c).second; c = BaseClassOf(documents, c)) {
        CPrgElementGroup* group = c->GetChildGroup(1);
        for (int64_t i = 0; group && i < group->GetCount(); ++i) {
            CPrgElement* m = group->GetElementAt(i);
            const bool variable = m->GetType() == PRG_VARIABLE && m->IsPropertyVariable();
            // A property is either a property variable or a subkind-0 method with one parameter.
            // The class of the variable's type is searched first, then its bases; the first one
            // with the exact name in a listed document wins, and a setter's type comes from its
            // parameter.
            const bool setter = m->GetType() == PRG_METHOD && m->GetSubkind() == 0 && m->GetChildCount(0) == 1;
            if ((!variable && !setter) || !IsOfferableName(m)) continue;
            if (gTextCmp(m->GetText(), name) != 0) continue;
            if (documents->IndexOf(m->GetDocument()) < 0) continue;
            const CPrgElement* typed = setter ? m->GetChildGroup(0)->GetElementAt(0) : m;
            out.name = name;
            const char16_t* type = typed->GetDataTypeText();
            CPrgElement* type_class = nullptr;
            if (const BUILTIN_KEYWORD* row = gLookupBuiltinKeyword(type, -1, kBuiltinLastBasicType)) {
                // Basic ids up to 4 give value type 1, id 5 gives 2, id 6 gives 3, and later basic
                // ids give 4. A class type is shown with its package in front, as "pkg.Point", or
                // as written when no class is found.
                out.value_type = row->id <= 4 ? 1 : row->id == 5 ? 2 : row->id == 6 ? 3 : 4;
            } else {
                out.value_type = 0;
                type_class = gFindClassByName(*documents, typed, type, nullptr);
                if (type_class) {
                    const char16_t* package = type_class->GetPackageName();
                    out.type_text = package[0] ? std::u16string(package) + u"." + type_class->GetText()
                                               : std::u16string(type_class->GetText());
                } else {
                    out.type_text = type;
                }
            }
            out.remark = m->GetCommentText();
            const char16_t* choices = nullptr;
            const int32_t detail = m->GetValueDetailType(&choices);
            out.choices = choices ? choices : u"";
            if (const PRG_ELEMENT_ATTR* extra = m->FindAttribute(gGetBuiltinAttributeNames()[kAttrExtraText].name)) {
                CMemBuffer plain;
                out.extra_text = gUnquoteTextLiteral(extra->GetValue(), plain);
            }
            // The detail kind is kept only when it fits: 1 with value type 1, or 2 to 4 with value
            // type 4. A class that reports a basic value type through GetConstantClassKind is
            // tested as that type, so a class reporting id 5 tests as 2 and keeps no detail kind.
            int32_t test_type = out.value_type;
            if (type_class) {
                int32_t value_type = -1, literal = -1;
                type_class->GetConstantClassKind(&value_type, &literal);
                if (value_type >= 0 && value_type <= kBuiltinLastBasicType)
                    test_type = value_type <= 4 ? 1 : value_type == 5 ? 2 : value_type == 6 ? 3 : 4;
            }
            if ((detail == 1 && test_type == 1) || (detail >= 2 && detail <= 4 && test_type == 4))
                out.detail_kind = detail;
            return true;
        }
    }
    return false;
}
