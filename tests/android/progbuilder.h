// A small program builder for pre-processor tests: an indented outline of a
// program document turned into a CPrgDocData, and a test program that holds
// documents, a recording sink and a compile context to run them through.
//
// Outline lines (a child line is indented deeper than its parent):
//   package a.b                      package line ("package" alone: empty name)
//   class [public] A [: B]           root class, optional base class name
//   var [mods] [type] x [= value]    variable (member, local or, in a
//   const [mods] [type] x [= value]  statement body, a block local); constant
//   method [mods] [type] f(整数 a, ref 文本型 b)    method with parameters
//   line @text                       top-level line (text kept as a raw line)
//   attr @名称 = value                attribute of the parent line's element
//                                    ("\n" in the value stands for a newline)
//   stmt text                        statement whose text starts with a word above
//   ? text                           statement kept unparsed, marked for re-parse
//   anything else                    statement, parsed with the statement parser
// mods: public, static, ref, and for methods setter (subkind 0), event (1),
// receiver (2). "type name" needs both words; one word is the name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/names/panames.h"
#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "android/precompile/diagnostics.h"
#include "platform/wformat.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "testsink.h"

namespace progbuilder {

inline std::u16string Trim(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] <= u' ') ++begin;
    while (end > begin && text[end - 1] <= u' ') --end;
    return std::u16string(text.substr(begin, end - begin));
}

inline std::vector<std::u16string> Words(std::u16string_view text) {
    std::vector<std::u16string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] <= u' ') ++i;
        size_t start = i;
        while (i < text.size() && text[i] > u' ') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

inline std::u16string Unescape(std::u16string text) {
    for (size_t at; (at = text.find(u"\\n")) != std::u16string::npos;) text.replace(at, 2, u"\n");
    return text;
}

// Modifier words in front of a declaration: flags and method subkind.
inline void TakeModifiers(std::vector<std::u16string>& words, int32_t& flags, int32_t& subkind) {
    size_t used = 0;
    for (; used < words.size(); ++used) {
        const std::u16string& w = words[used];
        if (w == u"public") flags |= PRG_DECL_PUBLIC;
        else if (w == u"static") flags |= PRG_DECL_STATIC;
        else if (w == u"ref") flags |= PRG_DECL_REFERENCE;
        else if (w == u"setter") subkind = 0;
        else if (w == u"event") subkind = 1;
        else if (w == u"receiver") subkind = 2;
        else break;
    }
    words.erase(words.begin(), words.begin() + used);
}

// "[mods] [type] name": fills the element's flags, type text and name.
inline void SetDeclaration(CPrgElement* element, std::u16string_view text) {
    std::vector<std::u16string> words = Words(text);
    int32_t flags = 0, subkind = PRG_SUBKIND_NONE;
    TakeModifiers(words, flags, subkind);
    element->SetDeclFlags(flags);
    if (element->GetType() == PRG_METHOD) element->SetSubkind(subkind);
    if (words.size() >= 2) element->SetTypeText(words[words.size() - 2].c_str());
    if (!words.empty()) element->SetText(words.back().c_str());
    if (words.size() > 2) ADD_FAILURE() << "declaration with too many words: " << gUtf16ToUtf8(std::u16string(text));
}

inline CPrgElement* AddVariable(CPrgElement* parent, int group, int32_t type, std::u16string_view text) {
    CPrgElement* element = parent->GetOrCreateChildGroup(group)->InsertNewElement(type, -1);
    size_t equals = text.find(u'=');
    SetDeclaration(element, text.substr(0, equals));
    if (equals != std::u16string_view::npos) element->SetValueText(Trim(text.substr(equals + 1)).c_str());
    return element;
}

inline CPrgElement* AddMethod(CPrgElement* parent, std::u16string_view text) {
    CPrgElement* method = parent->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    size_t open = text.find(u'(');
    SetDeclaration(method, text.substr(0, open));
    if (open == std::u16string_view::npos) return method;
    size_t close = text.rfind(u')');
    std::u16string_view list = text.substr(open + 1, close == std::u16string_view::npos ? close : close - open - 1);
    while (!Trim(list).empty()) {
        size_t comma = list.find(u',');
        AddVariable(method, 0, PRG_VARIABLE, list.substr(0, comma));
        if (comma == std::u16string_view::npos) break;
        list = list.substr(comma + 1);
    }
    return method;
}

inline CPrgElement* AddStatement(CPrgElement* parent, std::u16string_view text, bool parse) {
    CPrgElement* statement = parent->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    std::u16string line(text);
    if (!parse) {
        statement->SetText(line.c_str());
        statement->SetSubkind(PRG_SUBKIND_REPARSE);
    } else if (int result = statement->ParseStatementText(line.c_str())) {
        ADD_FAILURE() << "statement does not parse (" << result << "): " << gUtf16ToUtf8(line);
    }
    return statement;
}

inline void AddAttribute(CPrgElement* element, std::u16string_view text) {
    size_t equals = text.find(u'=');
    PRG_ELEMENT_ATTR* attribute = element->InsertAttribute(element->GetAttributeCount());
    element->SetAttributeName(attribute, Trim(text.substr(0, equals)).c_str());
    if (equals != std::u16string_view::npos)
        element->SetAttributeValue(attribute, Unescape(Trim(text.substr(equals + 1))).c_str());
}

// One outline line below `parent` (null at the root); answers the element
// it made (the parent itself for an attribute line).
inline CPrgElement* AddLine(CPrgDocData* doc, CPrgElement* parent, const std::u16string& line) {
    size_t space = line.find(u' ');
    std::u16string word = line.substr(0, space);
    std::u16string_view rest = space == std::u16string::npos ? std::u16string_view() : std::u16string_view(line).substr(space + 1);
    auto at_root = [&](int32_t type) { return doc->GetRootGroup().InsertNewElement(type, -1); };
    if (word == u"attr" && parent) {
        AddAttribute(parent, rest);
        return parent;
    }
    if (!parent) {
        if (word == u"package") {
            CPrgElement* package = at_root(PRG_PACKAGE);
            package->SetText(Trim(rest).c_str());
            return package;
        }
        if (word == u"class") {
            CPrgElement* cls = at_root(PRG_CLASS);
            size_t colon = rest.find(u':');
            SetDeclaration(cls, rest.substr(0, colon));
            if (colon != std::u16string_view::npos) cls->SetValueText(Trim(rest.substr(colon + 1)).c_str());
            return cls;
        }
        if (word == u"line") {
            CPrgElement* code = at_root(PRG_COMMENT);
            std::u16string text = Trim(rest);
            if (!text.empty() && text[0] == u'@') code->SetRawText(text.c_str() + 1);
            else code->SetCommentText(text.c_str());
            return code;
        }
        ADD_FAILURE() << "no such root line: " << gUtf16ToUtf8(line);
        return nullptr;
    }
    if (word == u"var") return AddVariable(parent, 1, PRG_VARIABLE, rest);
    if (word == u"const") return AddVariable(parent, 1, PRG_CONSTANT, rest);
    if (word == u"method") return AddMethod(parent, rest);
    if (word == u"line") {
        CPrgElement* code = parent->GetOrCreateChildGroup(1)->InsertNewElement(PRG_COMMENT, -1);
        code->SetRawText(Trim(rest).c_str() + (rest.empty() || Trim(rest)[0] != u'@' ? 0 : 1));
        return code;
    }
    if (word == u"stmt") return AddStatement(parent, Trim(rest), true);
    if (word == u"?") return AddStatement(parent, Trim(rest), false);
    return AddStatement(parent, line, true);
}

// Builds a document from an outline. Its root group holds exactly what the
// outline lists.
inline CPrgDocData* BuildDocument(std::u16string_view outline) {
    auto* doc = new CPrgDocData;
    doc->GetRootGroup().RemoveAll();
    struct Open {
        size_t indent;
        CPrgElement* element;
    };
    std::vector<Open> open;
    while (!outline.empty()) {
        size_t end = outline.find(u'\n');
        std::u16string_view raw = outline.substr(0, end);
        outline = end == std::u16string_view::npos ? std::u16string_view() : outline.substr(end + 1);
        std::u16string line = Trim(raw);
        if (line.empty()) continue;
        size_t indent = raw.find_first_not_of(u" \t");
        while (!open.empty() && open.back().indent >= indent) open.pop_back();
        CPrgElement* element = AddLine(doc, open.empty() ? nullptr : open.back().element, line);
        if (element) open.push_back({indent, element});
    }
    return doc;
}

// Elements by path: names separated by "/", each looked up among the
// members (or body) and then the parameters (or operands) of the element
// before; "#n" is the n-th element of the body, "%n" of the parameters.
inline CPrgElement* FindChild(const CPrgElementGroup* group, const std::u16string& step) {
    if (!group) return nullptr;
    for (int64_t i = 0; i < group->GetCount(); ++i)
        if (step == group->GetElementAt(i)->GetText()) return group->GetElementAt(i);
    return nullptr;
}

inline CPrgElement* FindPath(const CPrgElementGroup& root, std::u16string_view path) {
    CPrgElement* element = nullptr;
    while (!path.empty()) {
        size_t slash = path.find(u'/');
        std::u16string step(path.substr(0, slash));
        path = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash + 1);
        if (!step.empty() && (step[0] == u'#' || step[0] == u'%')) {
            const CPrgElementGroup* group = element ? element->GetChildGroup(step[0] == u'#' ? 1 : 0) : &root;
            int64_t index = std::stoll(gUtf16ToUtf8(step.substr(1)));
            element = group && index >= 0 && index < group->GetCount() ? group->GetElementAt(index) : nullptr;
        } else if (!element) {
            element = FindChild(&root, step);
        } else {
            CPrgElement* found = FindChild(element->GetChildGroup(1), step);
            element = found ? found : FindChild(element->GetChildGroup(0), step);
        }
        if (!element) return nullptr;
    }
    return element;
}

// A statement tree in short form: a leaf is its text, any other node
// text[operands...] (blank-separated); UTF-8.
inline std::string Tree(const CPrgElement* e) {
    if (!e) return "(none)";
    std::string s = gUtf16ToUtf8(e->GetText());
    if (e->GetSubkind() == PRG_SUBKIND_RAW) return s;
    s += '[';
    for (int64_t i = 0; i < e->GetChildCount(0); ++i) {
        if (i) s += ' ';
        s += Tree(e->GetChildGroup(0)->GetElementAt(i));
    }
    return s + ']';
}

}  // namespace progbuilder

// A program of documents with a recording sink and a compile context over
// them (the Android target language and project data).
class TestProgram {
public:
    TestProgram() : context(&sink, &gGetAndroidTargetLanguage(), nullptr) {
        context.request.message_sink = &sink;
        context.request.error_count = &sink.errors;
        context.request.debug_build = 1;
        const PROJECT_DATA_TABLES& data = gGetAndroidProjectData();
        context.request.attribute_descriptors = data.attributes;
        context.request.builtin_class_count = data.builtin_class_count;
        context.request.builtin_classes = data.builtin_classes;
        context.documents = &documents;
        gCreateGroupDebugInfo(holder, u"/p/");
    }
    ~TestProgram() { gReleaseGroupDebugInfo(holder); }
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    // Adds a document built from an outline; the list holds it.
    CPrgDocData* Add(std::u16string_view outline) {
        CPrgDocData* doc = progbuilder::BuildDocument(outline);
        std::u16string path = u"/p/doc" + gUtf8ToUtf16(std::to_string(documents.GetCount())) + u".q";
        documents.Append(doc, documents.GetCount(), path.c_str());
        doc->Release();
        return doc;
    }
    // A full run (no compile cache).
    int Run(bool debug = true) {
        context.request.debug_build = debug ? 1 : 0;
        int rebuild = 1;
        return context.Run(&rebuild, &holder);
    }

    // The element at a path ("A/f/x", "A/f/#0", "A/f/%1") in the documents
    // still listed, the first document that has it.
    CPrgElement* Find(std::u16string_view path) const {
        for (int64_t d = 0; d < documents.GetCount(); ++d)
            if (CPrgElement* e = progbuilder::FindPath(documents.GetAt(d)->doc->GetRootGroup(), path)) return e;
        return nullptr;
    }
    CPrgElementCompilingData* Data(std::u16string_view path) const {
        CPrgElement* e = Find(path);
        return e ? e->GetCompilingData() : nullptr;
    }
    std::string Tree(std::u16string_view path) const { return progbuilder::Tree(Find(path)); }
    bool Listed(const CPrgDocData* doc) const { return documents.IndexOf(doc) >= 0; }

    // Every message as "element: text" (UTF-8); warnings start with "W ".
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        for (const CRecordingSink::Message& m : sink.messages)
            out.push_back((m.kind == MESSAGE_KIND_WARNING ? "W " : "") + gUtf16ToUtf8(m.element_text) + ": " +
                          gUtf16ToUtf8(m.text));
        return out;
    }

    CRecordingSink sink;
    CPrgDocList documents;
    CCompilePreprocessor context;
    START_UP_HOLDER holder{};
};

// The expected report of message `number` on the element named `element`
// (warnings start with "W "), formatted from the diagnostics table.
template <typename... Args>
std::string Report(const char16_t* element, int32_t number, Args... args) {
    std::u16string text;
    gFormatWide(text, gGetPreprocessMessage(number)->text, args...);
    return (gGetPreprocessMessageKind(number) == MESSAGE_KIND_WARNING ? "W " : "") + gUtf16ToUtf8(element) + ": " +
           gUtf16ToUtf8(text);
}
