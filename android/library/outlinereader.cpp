/*
 * Builds a program document from an indented text outline, one element per line.
 * gReadProgramOutline cuts the outline into lines and keeps a stack of open elements, each with
 * its indent; the parent of a line is the nearest open element indented less than it. AddLine
 * chooses what to create from the line's first word and the parent's type, handing declarations to
 * SetDeclaration, variables to AddVariable and methods with their parameter lists to AddMethod.
 * The first line that fits nowhere stops the read, releases the document and reports that line's
 * number.
 */
#include "android/library/outlinereader.h"

#include <vector>

#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"

namespace {

// Every character at or below a space counts as blank, so tabs and a trailing CR of a CRLF line
// are removed here too.
std::u16string Trim(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] <= u' ') ++begin;
    while (end > begin && text[end - 1] <= u' ') --end;
    return std::u16string(text.substr(begin, end - begin));
}

// Splits on runs of blanks (characters at or below a space): "  public  int x " gives "public",
// "int" and "x", while empty or all-blank text gives no words.
std::vector<std::u16string> Words(std::u16string_view text) {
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

// "[mods] [type] name" into the element.
bool SetDeclaration(CPrgElement* element, std::u16string_view text) {
    // Leading modifier words are taken in any order and repeats do no harm; the first other word
    // ends them, and a later "event" or "receiver" overrides an earlier one. What remains must be
    // one word (the name) or two (type, then name). "public static int count" sets public and
    // static, type "int" and text "count". Zero or three words fail. The subkind is stored only on
    // methods, so "event" on a variable is read and dropped.
    std::vector<std::u16string> words = Words(text);
    int32_t flags = 0, subkind = PRG_SUBKIND_NONE;
    size_t used = 0;
    for (; used < words.size(); ++used) {
        const std::u16string& w = words[used];
        if (w == u"public")
            flags |= PRG_DECL_PUBLIC;
        else if (w == u"static")
            flags |= PRG_DECL_STATIC;
        else if (w == u"ref")
            flags |= PRG_DECL_REFERENCE;
        else if (w == u"event")
            subkind = 1;
        else if (w == u"receiver")
            subkind = 2;
        else
            break;
    }
    words.erase(words.begin(), words.begin() + used);
    if (words.empty() || words.size() > 2) return false;
    element->SetDeclFlags(flags);
    if (element->GetType() == PRG_METHOD) element->SetSubkind(subkind);
    if (words.size() == 2) element->SetTypeText(words[0].c_str());
    element->SetText(words.back().c_str());
    return true;
}

// The declaration is the text before the first "=", and the value is everything after it, trimmed,
// so "int x = a == b" gets the value "a == b". Without "=" no value is set. A failed declaration
// returns null, and that fails the whole outline.
CPrgElement* AddVariable(CPrgElement* parent, int group, int32_t type, std::u16string_view text) {
    CPrgElement* element = parent->GetOrCreateChildGroup(group)->InsertNewElement(type, -1);
    size_t equals = text.find(u'=');
    if (!SetDeclaration(element, text.substr(0, equals))) return nullptr;
    if (equals != std::u16string_view::npos) element->SetValueText(Trim(text.substr(equals + 1)).c_str());
    return element;
}

// Methods go into child group 1 and their parameters into the method's own group 0, as variables.
// The parameter list runs from the first "(" to the last ")". Text without "(" is a declaration
// alone, and a ")" missing or before "(" fails. "int sum(int a, int b)" gives two parameters,
// while "()" gives none.
CPrgElement* AddMethod(CPrgElement* parent, std::u16string_view text) {
    CPrgElement* method = parent->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    size_t open = text.find(u'(');
    if (!SetDeclaration(method, text.substr(0, open))) return nullptr;
    if (open == std::u16string_view::npos) return method;
    size_t close = text.rfind(u')');
    if (close == std::u16string_view::npos || close < open) return nullptr;
    std::u16string_view list = text.substr(open + 1, close - open - 1);
    // The loop stops once only blanks are left, so a trailing comma such as "(int a,)" adds no
    // empty parameter.
    while (!Trim(list).empty()) {
        size_t comma = list.find(u',');
        if (!AddVariable(method, 0, PRG_VARIABLE, list.substr(0, comma))) return nullptr;
        if (comma == std::u16string_view::npos) break;
        list = list.substr(comma + 1);
    }
    return method;
}

// One line below `parent` (null at the root): the element it made, the
// parent itself for an attribute, null when the line does not fit.
CPrgElement* AddLine(CPrgDocData* doc, CPrgElement* parent, const std::u16string& line) {
    // Only a space ends the first word, not a tab; the line arrives trimmed from the reader.
    size_t space = line.find(u' ');
    std::u16string word = line.substr(0, space);
    std::u16string rest = space == std::u16string::npos ? u"" : Trim(std::u16string_view(line).substr(space + 1));
    // An attribute returns its parent, so the reader pushes the parent again at the attribute's
    // indent, and lines indented under an attribute line still belong to the element above it.
    if (word == u"attr") {
        if (!parent) return nullptr;
        size_t equals = rest.find(u'=');
        // Appending at the current count keeps attributes in outline order. Name and value are
        // trimmed, and with no "=" the whole rest becomes the name and no value is set.
        PRG_ELEMENT_ATTR* attribute = parent->InsertAttribute(parent->GetAttributeCount());
        parent->SetAttributeName(attribute, Trim(std::u16string_view(rest).substr(0, equals)).c_str());
        if (equals != std::u16string::npos)
            parent->SetAttributeValue(attribute, Trim(std::u16string_view(rest).substr(equals + 1)).c_str());
        return parent;
    }
    // At the root only package, class and "line @" lines fit; an "attr" line there has already
    // failed above.
    if (!parent) {
        if (word == u"package") {
            CPrgElement* package = doc->GetRootGroup().InsertNewElement(PRG_PACKAGE, -1);
            package->SetText(rest.c_str());
            return package;
        }
        if (word == u"class") {
            CPrgElement* cls = doc->GetRootGroup().InsertNewElement(PRG_CLASS, -1);
            // Text after ":" becomes the class's value text, the base class: "public Window :
            // View" declares "Window" with the value "View".
            size_t colon = rest.find(u':');
            if (!SetDeclaration(cls, std::u16string_view(rest).substr(0, colon))) return nullptr;
            if (colon != std::u16string::npos)
                cls->SetValueText(Trim(std::u16string_view(rest).substr(colon + 1)).c_str());
            return cls;
        }
        // The "@" is dropped and the rest is kept as raw text in a comment element.
        if (word == u"line" && !rest.empty() && rest[0] == u'@') {
            CPrgElement* code = doc->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
            code->SetRawText(rest.c_str() + 1);
            return code;
        }
        return nullptr;
    }
    if (parent->GetType() == PRG_CLASS) {
        if (word == u"var") return AddVariable(parent, 1, PRG_VARIABLE, rest);
        if (word == u"const") return AddVariable(parent, 1, PRG_CONSTANT, rest);
        if (word == u"method") return AddMethod(parent, rest);
        if (word == u"line" && !rest.empty() && rest[0] == u'@') {
            CPrgElement* code = parent->GetOrCreateChildGroup(1)->InsertNewElement(PRG_COMMENT, -1);
            code->SetRawText(rest.c_str() + 1);
            return code;
        }
        return nullptr;
    }
    // Children of packages, variables, constants and comment lines can only be attributes;
    // anything else fails here.
    if (parent->GetType() != PRG_METHOD && parent->GetType() != PRG_STATEMENT) return nullptr;
    if (word == u"var") return AddVariable(parent, 1, PRG_VARIABLE, rest);
    if (word == u"const") return AddVariable(parent, 1, PRG_CONSTANT, rest);
    // The whole line, first word included, is parsed as the statement's text, and any nonzero
    // result from the parse fails the line.
    CPrgElement* statement = parent->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    return statement->ParseStatementText(line.c_str()) == 0 ? statement : nullptr;
}

}  // namespace

CPrgDocData* gReadProgramOutline(const std::u16string& outline, std::string& error) {
    auto* doc = new CPrgDocData;
    // The root group is emptied first, so the document holds only what the outline creates.
    doc->GetRootGroup().RemoveAll();
    struct Open {
        size_t indent;
        CPrgElement* element;
    };
    std::vector<Open> open;
    std::u16string_view rest(outline);
    // The counter advances for every line, blank and "#" lines too, so an error's number is the
    // line's 1-based position in the file.
    int number = 0;
    while (!rest.empty()) {
        ++number;
        // The split is on "\n" only; a CR left in the raw line is removed by Trim, but it still
        // counts for nothing in the indent.
        size_t end = rest.find(u'\n');
        std::u16string_view raw = rest.substr(0, end);
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
        std::u16string line = Trim(raw);
        // Blank and "#" lines are skipped before the indent is measured, so they never close open
        // elements.
        if (line.empty() || line[0] == u'#') continue;
        // Spaces and tabs count one each, so a tab and a space mean the same depth.
        size_t indent = raw.find_first_not_of(u" \t");
        while (!open.empty() && open.back().indent >= indent) open.pop_back();
        CPrgElement* element = AddLine(doc, open.empty() ? nullptr : open.back().element, line);
        if (!element) {
            error = "line " + std::to_string(number) + ": cannot place \"" + gUtf16ToUtf8(line) + "\"";
            doc->Release();
            return nullptr;
        }
        open.push_back({indent, element});
    }
    return doc;
}
