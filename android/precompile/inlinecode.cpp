// Inline target code: lines whose text begins with "@" are copied into the
// generated source as they stand, except for embedded names. Each embedded
// name becomes a placeholder ("@%%" for its first element, ".@%%" for each
// further one) and its elements are recorded in order, so that the output
// names can be put in once they are known.
#include <string>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/methodchecks.h"
#include "android/precompile/stmtchecks.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

bool IsWordChar(char16_t c) { return gIsNameChar(c); }
bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

// Past a quoted text that starts at i (its end when unterminated).
size_t SkipQuoted(const std::u16string& text, size_t i) {
    // The opening quote is also the closing one, and a backslash steps over the unit after it, so
    // "a\"b" ends after its last quote.
    const char16_t quote = text[i++];
    while (i < text.size() && text[i] != quote) i += text[i] == u'\\' ? 2 : 1;
    return std::min(i + 1, text.size());
}

// Where a "//" outside quotes begins; the text's end when none.
size_t CodeEnd(const std::u16string& text) {
    for (size_t i = 0; i < text.size();) {
        // Quoted text is stepped over, so "//" inside a literal such as "x//y" does not end the
        // code.
        if (IsQuote(text[i])) i = SkipQuoted(text, i);
        else if (text[i] == u'/' && i + 1 < text.size() && text[i + 1] == u'/') return i;
        else ++i;
    }
    return text.size();
}

// A dotted name: parts of a name start character and name characters
// joined by single dots.
bool IsDottedName(const std::u16string& name) {
    // start is true wherever a part must begin, so a leading dot or two dots in a row fail here,
    // and a trailing dot fails below: "a.b" passes, while "a..b", ".a" and "a." do not.
    bool start = true;
    for (char16_t c : name) {
        if (c == u'.') {
            if (start) return false;
            start = true;
        } else if (start ? !gIsLetterOrHighUnit(c) : !gIsNameChar(c)) {
            return false;
        } else {
            start = false;
        }
    }
    return !name.empty() && !start;
}

// Returns the end of the longest dotted name at i, or i itself when text[i] cannot start a name,
// which gives an empty name. A dot is taken only when a name start follows it, so for "foo.bar."
// the name ends after "bar" and the last dot stays in the output.
size_t DottedNameEnd(const std::u16string& text, size_t i, size_t end) {
    size_t last = i;
    for (size_t p = i; p < end;) {
        if (!gIsLetterOrHighUnit(text[p])) break;
        while (p < end && gIsNameChar(text[p])) ++p;
        last = p;
        if (p + 1 < end && text[p] == u'.' && gIsLetterOrHighUnit(text[p + 1])) ++p;
        else break;
    }
    return last;
}

std::vector<std::u16string> SplitDots(const std::u16string& name) {
    std::vector<std::u16string> parts;
    // The <= bound pushes the part after the last dot as well: "a.b" gives {"a", "b"} and "" gives
    // {""}.
    for (size_t start = 0; start <= name.size();) {
        size_t dot = name.find(u'.', start);
        if (dot == std::u16string::npos) dot = name.size();
        parts.push_back(name.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

class Expander {
public:
    Expander(CCompilePreprocessor& context, CPrgElement* element) : context_(context), element_(element) {}

    // Copies raw up to where any trailing "//" comment starts, so the comment is dropped; copied
    // marks how much of raw is already in out, and the text since then is flushed before each
    // placeholder. Trailing blanks are trimmed at the end. It returns false at the first name that
    // fails, leaving out only partly built.
    bool Run(const std::u16string& raw, std::u16string& out) {
        const size_t end = CodeEnd(raw);
        size_t copied = 0;
        for (size_t i = 0; i < end;) {
            if (IsQuote(raw[i])) {
                i = SkipQuoted(raw, i);
                continue;
            }
            if (raw[i] != u'@') {
                ++i;
                continue;
            }
            // Appends through the first "@" and skips the second, so "@@x" becomes "@x" with
            // nothing resolved.
            if (i + 1 < end && raw[i + 1] == u'@') {  // "@@": one literal "@"
                out.append(raw, copied, i + 1 - copied);
                i += 2;
                copied = i;
                continue;
            }
            // An "@" after a name character, as in "user@host", is left as it stands.
            if (i > 0 && IsWordChar(raw[i - 1])) {  // inside a word, as in an address
                ++i;
                continue;
            }
            // The text before the "@" is flushed; the "@" itself is never copied, because ReadName
            // writes the replacement and moves i past the name.
            out.append(raw, copied, i - copied);
            if (!ReadName(raw, i, end, out)) return false;
            copied = i;
        }
        out.append(raw, copied, end - copied);
        while (!out.empty() && out.back() <= u' ') out.pop_back();
        return true;
    }

private:
    // Reads the embedded name at raw[i] == '@' and writes its placeholders;
    // i ends after it.
    bool ReadName(const std::u16string& raw, size_t& i, size_t end, std::u16string& out) {
        // "@<...>" is a bracketed path, "@c<...>", "@p<...>" and "@n<...>" pick the other forms,
        // and a bare "@name" is a path that is not bracketed.
        char16_t form = 0;  // 0 path, 'c' class, 'p' package, 'n' conventional name
        bool bracketed = true;
        size_t p = i + 1;
        if (p < end && raw[p] == u'<') {
            ++p;
        } else if (p + 1 < end && (raw[p] == u'c' || raw[p] == u'p' || raw[p] == u'n') && raw[p + 1] == u'<') {
            form = raw[p];
            p += 2;
        } else {
            bracketed = false;
        }
        while (p < end && raw[p] <= u' ') ++p;
        size_t name_end;
        if (bracketed) {
            name_end = raw.find(u'>', p);
            // The closing ">" must come before any trailing comment; a ">" found only inside the
            // comment counts as missing.
            if (name_end == std::u16string::npos || name_end >= end) return Fail(147);
            i = name_end + 1;
        } else {
            // Blanks after the "@" were skipped first, so "@ foo.bar" reads "foo.bar"; the name
            // ends where DottedNameEnd stops.
            name_end = DottedNameEnd(raw, p, end);
            i = name_end;
        }
        std::u16string name = raw.substr(p, name_end - p);
        while (!name.empty() && name.back() <= u' ') name.pop_back();
        if (!name.empty() && !IsDottedName(name)) return Fail(148, name.c_str());
        // An empty name is allowed only for the class and package forms, where it stands for the
        // element's own class or package.
        if (name.empty() && form != u'c' && form != u'p') return Fail(149);

        std::vector<CPrgElement*> recorded;
        // A conventional name is written out directly as its value, and nothing is recorded for
        // it.
        if (form == u'n') {
            const char16_t* value = gFindConventionalName(context_, name.c_str());
            if (!value) return Fail(167, name.c_str());
            out += value;
            return true;
        }
        bool ok = form == u'c' ? ResolveClass(name, recorded) : form == u'p' ? ResolvePackage(name, recorded)
                                                                           : ResolvePath(name, recorded);
        if (!ok) return false;
        CPrgElementCompilingData& data = gEnsureCompilingData(element_);
        // Placeholders and references are written in the same order, one for one: a path "@a.b"
        // that resolves to a variable a and its member b becomes "@%%.@%%" with two references.
        if (!recorded.empty()) context_.NoteFinalText(element_);
        for (size_t k = 0; k < recorded.size(); ++k) {
            out += k == 0 ? u"@%%" : u".@%%";
            data.inline_references.AppendPointer(recorded[k]);
        }
        return true;
    }

    bool ResolveClass(std::u16string name, std::vector<CPrgElement*>& recorded) {
        if (name.empty()) {
            CPrgElement* own = element_->FindEnclosingClass();
            if (!own) return Fail(182, element_->GetText());
            recorded.push_back(own);
            return true;
        }
        const char16_t* start_class = context_.request.start_class_name;
        // The entry class's fixed name is replaced by the request's start class name when that is
        // given and not empty.
        if (name == gGetFixedNames().entry_class.name && start_class && start_class[0]) name = start_class;
        CPrgElement* found = gResolveClassTypeName(context_, element_, name.c_str(), element_);
        if (!found) return false;
        // A qualified class name records the class's package first, so "@c<x.Y>" yields "@%%.@%%",
        // while "@c<Y>" yields one "@%%".
        if (name.find(u'.') != std::u16string::npos) {
            if (CPrgElement* package = found->GetPackageElement()) recorded.push_back(package);
        }
        recorded.push_back(found);
        return true;
    }

    bool ResolvePackage(const std::u16string& name, std::vector<CPrgElement*>& recorded) {
        CPrgElement* package = nullptr;
        if (name.empty()) {
            package = element_->GetPackageElement();
            if (!package) return Fail(183, element_->GetText());
        } else {
            // With no document list, every named package fails; otherwise the document is looked
            // up by the package name and its text hash.
            PRG_DOC_ENTRY* entry =
                context_.documents ? gFindDocumentByPackage(*context_.documents, name.c_str(), gPrgTextHash(name.c_str()))
                                   : nullptr;
            package = entry ? entry->doc->GetPackageElement() : nullptr;
            if (!package) return Fail(150, name.c_str());
        }
        recorded.push_back(package);
        return true;
    }

    bool ResolvePath(const std::u16string& name, std::vector<CPrgElement*>& recorded) {
        std::vector<std::u16string> parts = SplitDots(name);
        std::vector<const char16_t*> segments;
        for (const std::u16string& part : parts) segments.push_back(part.c_str());
        int class_index = -1;
        CPrgElement* named_class = nullptr;
        // class_index is the index of the segment that ends a class name, if there is one; the
        // segments after it are walked below as members.
        if (!gResolveMemberName(context_, element_, segments.data(), int(segments.size()), nullptr, &class_index,
                                &named_class))
            return false;
        size_t next = 0;
        CPrgElement* current = nullptr;
        if (named_class && class_index >= 0) {
            // A class index above 0 means the class was named with its package, so the package is
            // recorded ahead of the class.
            if (class_index > 0) {
                if (CPrgElement* package = named_class->GetPackageElement()) recorded.push_back(package);
            }
            recorded.push_back(named_class);
            current = named_class;
            next = size_t(class_index) + 1;
        }
        CPrgElement* own = element_->FindEnclosingClass();
        for (size_t k = next; k < parts.size(); ++k) {
            const bool last = k + 1 == parts.size();
            const char16_t* part = segments[k];
            CPrgElement* found = nullptr;
            // With no class yet, only the first part is resolved, as a variable in scope; when it
            // is the only part, it may instead be a method of the enclosing class.
            if (!current) {
                found = gFindVariableInScope(element_, part);
                if (!found && last && own) found = gFindClassMember(own, part, PRG_METHOD, PRG_METHOD, false, false);
            } else {
                // Members are limited to public ones unless the class being searched is the
                // element's own class.
                const bool public_only = current != own;
                found = gFindClassMember(current, part, PRG_CONSTANT, PRG_VARIABLE, public_only, false);
                if (!found && last) found = gFindClassMember(current, part, PRG_METHOD, PRG_METHOD, public_only, false);
            }
            if (!found) return Fail(115, part);
            if (!last) {
                const CPrgElementCompilingData* data = found->GetCompilingData();
                // A part that is not the last must be a member whose type is a class and has no
                // array dimensions, and not a method; that class is then searched for the next
                // part. For "p.x", with p a local of class Point, x is looked up in Point.
                if (found->GetType() == PRG_METHOD || !data || !data->class_type || data->dimension_count > 0)
                    return Fail(121, part);
                current = data->class_type;
            }
            recorded.push_back(found);
        }
        return true;
    }

    // Reports the message against element_, adding the text when one is given, and always returns
    // false so that callers can write return Fail(...).
    bool Fail(int32_t number, const char16_t* text = nullptr) {
        if (text) gReportPreprocessMessage(&context_, element_, number, text);
        else gReportPreprocessMessage(&context_, element_, number);
        return false;
    }

    CCompilePreprocessor& context_;
    CPrgElement* element_;
};

}  // namespace

// An element that is not a raw text line is expanded as empty text, and that empty result is set
// as its text. The references are cleared first so that a second run does not add to the old ones,
// and they are cleared again on failure; the element's text is left unchanged when expansion
// fails.
bool gExpandEmbeddedNames(CCompilePreprocessor& context, CPrgElement* element, CPrgElementCompilingData& data) {
    const std::u16string raw = element->IsRawTextLine() ? element->GetRawText(false) : u"";
    data.inline_references.Free();
    std::u16string expanded;
    if (!Expander(context, element).Run(raw, expanded)) {
        data.inline_references.Free();
        return false;
    }
    element->SetRawText(expanded.c_str());
    return true;
}

bool gExpandInlineStatement(CCompilePreprocessor& context, CPrgElement* statement) {
    return gExpandEmbeddedNames(context, statement, gEnsureCompilingData(statement));
}

// A walk callback: only comment elements that are raw text lines are expanded, and a failed
// expansion returns PRG_WALK_SKIP instead of PRG_WALK_CONTINUE.
int gCheckTopLevelInlineCode(void* context_pointer, CPrgElement* element, CPrgElementCompilingData*, intptr_t,
                             intptr_t) {
    CCompilePreprocessor& context = *static_cast<CCompilePreprocessor*>(context_pointer);
    if (element->GetType() != PRG_COMMENT || !element->IsRawTextLine()) return PRG_WALK_CONTINUE;
    return gExpandEmbeddedNames(context, element, gEnsureCompilingData(element)) ? PRG_WALK_CONTINUE : PRG_WALK_SKIP;
}
