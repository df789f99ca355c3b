#include "android/precompile/javamethods.h"

#include <iterator>
#include <set>

#include "android/javagen/javanames.h"
#include "platform/wtext.h"
#include "progdoc/compilingdata.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// Base-class chains of a sound program are short; the bound keeps a cycle
// in a damaged one from running away.
constexpr int kMaxInheritanceDepth = 4096;

bool IsJavaNameUnit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// --- a Java class body as tokens ---

struct Token {
    std::u16string text;  // a name, or one punctuation unit
    bool name = false;
};

// The tokens of Java text: names and punctuation; comments, blanks and
// the contents of text and character literals left out (a literal stands
// as one "\"" token).
std::vector<Token> Tokens(const std::u16string& java) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < java.size();) {
        const char16_t c = java[i];
        if (c <= u' ') {
            ++i;
        } else if (c == u'/' && i + 1 < java.size() && java[i + 1] == u'/') {
            while (i < java.size() && java[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < java.size() && java[i + 1] == u'*') {
            const size_t end = java.find(u"*/", i + 2);
            i = end == std::u16string::npos ? java.size() : end + 2;
        } else if (c == u'"' || c == u'\'') {
            for (++i; i < java.size() && java[i] != c && java[i] != u'\n'; ++i)
                if (java[i] == u'\\') ++i;
            ++i;
            tokens.push_back({u"\"", false});
        } else if (IsJavaNameUnit(c)) {
            size_t end = i;
            while (end < java.size() && IsJavaNameUnit(java[end])) ++end;
            tokens.push_back({java.substr(i, end - i), !(c >= u'0' && c <= u'9')});
            i = end;
        } else {
            tokens.push_back({std::u16string(1, c), false});
            ++i;
        }
    }
    return tokens;
}

bool IsOneOf(const std::u16string& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* word : words)
        if (text == word) return true;
    return false;
}

bool IsModifier(const std::u16string& text) {
    return IsOneOf(text, {u"public", u"protected", u"private", u"static", u"final", u"abstract", u"synchronized",
                          u"native", u"strictfp", u"transient", u"volatile", u"default"});
}

// Words a name before "(" may be that no method is called by.
bool IsStatementWord(const std::u16string& text) {
    return IsOneOf(text, {u"if", u"for", u"while", u"switch", u"catch", u"synchronized", u"return", u"new", u"super",
                          u"this", u"throw", u"assert", u"try", u"else", u"do", u"case", u"instanceof"});
}

// The index of the token that closes the bracket at `open`; tokens.size()
// when none does.
size_t Closing(const std::vector<Token>& tokens, size_t open) {
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        const std::u16string& t = tokens[i].text;
        if (t == u"(" || t == u"{" || t == u"[") ++depth;
        if (t == u")" || t == u"}" || t == u"]") --depth;
        if (depth == 0) return i;
    }
    return tokens.size();
}

// The simple type names of a declaration's parameters between the brackets
// at `open` and `close`: each parameter's tokens less annotations, "final"
// and its name; a qualified type by its last name, generic arguments left
// out, an array or a variable count as "[]".
std::vector<std::u16string> DeclaredParameters(const std::vector<Token>& tokens, size_t open, size_t close) {
    std::vector<std::u16string> parameters;
    std::vector<const Token*> one;
    auto flush = [&]() {
        if (one.empty()) return;
        std::u16string type;
        int angle = 0;
        // every token but the last (the parameter's name)
        for (size_t i = 0; i + 1 < one.size(); ++i) {
            const std::u16string& t = one[i]->text;
            if (t == u"<") ++angle;
            else if (t == u">") --angle;
            else if (angle > 0) continue;
            else if (t == u"final") continue;
            else if (t == u"@") ++i;  // an annotation: its name goes too
            else if (one[i]->name) type = t;  // the last name of a qualified one
            else if (t == u"[") type += u"[]";
            else if (t == u"." && i + 2 < one.size() && one[i + 1]->text == u"." && one[i + 2]->text == u".") {
                type += u"[]";
                i += 2;
            }
        }
        parameters.push_back(type.empty() ? u"*" : type);
        one.clear();
    };
    int depth = 0;
    for (size_t i = open + 1; i < close; ++i) {
        const std::u16string& t = tokens[i].text;
        if (t == u"<" || t == u"(") ++depth;
        if (t == u">" || t == u")") --depth;
        if (t == u"," && depth == 0) {
            flush();
            continue;
        }
        one.push_back(&tokens[i]);
    }
    flush();
    return parameters;
}

// The number of arguments of a call between the brackets at `open` and `close`.
size_t ArgumentCount(const std::vector<Token>& tokens, size_t open, size_t close) {
    if (close == open + 1) return 0;
    size_t count = 1;
    int depth = 0;
    for (size_t i = open + 1; i < close; ++i) {
        const std::u16string& t = tokens[i].text;
        if (t == u"(" || t == u"{" || t == u"[") ++depth;
        if (t == u")" || t == u"}" || t == u"]") --depth;
        if (t == u"," && depth == 0) ++count;
    }
    return count;
}

// --- the program's classes ---

const CPrgElementCompilingData* DataOf(const CPrgElement* element) {
    return element ? element->GetCompilingData() : nullptr;
}

// An attribute's unquoted value; "" without the attribute.
std::u16string AttributeValue(const CPrgElement* element, const char16_t* name) {
    for (int64_t a = 0; a < element->GetAttributeCount(); ++a) {
        const PRG_ELEMENT_ATTR* attribute = element->GetAttributeAt(a);
        if (gTextCmp(attribute->GetName(), name) != 0) continue;
        CMemBuffer unquoted;
        return gUnquoteTextLiteral(attribute->GetValue(), unquoted);
    }
    return u"";
}

// The inline Java lines among a class's members, one text.
std::u16string InlineJava(const CPrgElement* cls) {
    std::u16string java;
    const CPrgElementGroup* members = cls->GetChildGroup(1);
    for (int64_t i = 0; members && i < members->GetCount(); ++i) {
        const CPrgElement* member = members->GetElementAt(i);
        if (!member->IsRawTextLine()) continue;
        java += member->GetRawText(false);
        java += u'\n';
    }
    return java;
}

// The output name a program class has, or is to have, as a simple Java
// name: its "@输出名" value (a conventional one without its "@"), or its
// name already given; a name no Java class has while it has neither.
std::u16string ClassOutputName(const CPrgElement* cls) {
    std::u16string name = AttributeValue(cls, gGetFixedNames().output_name_attr.name);
    if (!name.empty() && name[0] == u'@') name.erase(0, 1);
    if (name.empty() && DataOf(cls)) name = DataOf(cls)->output_name.GetText();
    if (name.empty()) return u"-";
    return name.substr(name.rfind(u'.') + 1);
}

}  // namespace

void gScanJavaMethods(const std::u16string& java, std::vector<JAVA_METHOD_SIGNATURE>& declared,
                      std::vector<JAVA_METHOD_SIGNATURE>& called) {
    const std::vector<Token> tokens = Tokens(java);
    int depth = 0;
    // where the current member declaration began
    size_t member_start = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::u16string& t = tokens[i].text;
        if (t == u"{") {
            ++depth;
            continue;
        }
        if (t == u"}") {
            if (--depth == 0) member_start = i + 1;
            continue;
        }
        if (t == u";" && depth == 0) {
            member_start = i + 1;
            continue;
        }
        if (!tokens[i].name || i + 1 >= tokens.size() || tokens[i + 1].text != u"(") continue;
        const size_t close = Closing(tokens, i + 1);
        const std::u16string previous = i > 0 ? tokens[i - 1].text : u"";
        // a type before the name: a declaration ("return f (" calls f)
        const bool after_type = (i > 0 && tokens[i - 1].name && !IsStatementWord(previous)) || previous == u"]" ||
                                previous == u">";
        if (depth == 0) {
            // a method declared (a modifier before the name makes it a
            // constructor), unless it is private or an initialiser's call
            bool is_private = false, initialiser = false;
            for (size_t k = member_start; k < i; ++k) {
                is_private = is_private || tokens[k].text == u"private";
                initialiser = initialiser || tokens[k].text == u"=";
            }
            if (after_type && !IsModifier(previous) && !is_private && !initialiser)
                declared.push_back({t, DeclaredParameters(tokens, i + 1, close), false, kJavaMethodOfInlineJava});
            continue;
        }
        if (previous == u"." || previous == u"new" || IsStatementWord(t) || after_type) continue;
        JAVA_METHOD_SIGNATURE call;
        call.name = t;
        call.origin = kJavaMethodOfInlineJava;
        call.parameters.assign(ArgumentCount(tokens, i + 1, close), u"*");
        called.push_back(std::move(call));
    }
}

std::u16string gNativeClassOfSetting(const char16_t* setting) {
    static const std::u16string key = u"native_class";
    const std::u16string text = setting ? setting : u"";
    for (size_t at = text.find(key); at != std::u16string::npos; at = text.find(key, at + 1)) {
        if (at > 0 && (IsJavaNameUnit(text[at - 1]) || text[at - 1] == u'.')) continue;
        size_t p = at + key.size();
        while (p < text.size() && (text[p] == u' ' || text[p] == u'\t')) ++p;
        if (p == text.size() || text[p] != u'=') continue;
        ++p;
        while (p < text.size() && (text[p] == u' ' || text[p] == u'\t' || text[p] == u'"')) ++p;
        size_t end = p;
        while (end < text.size() && IsJavaNameUnit(text[end])) ++end;
        return text.substr(p, end - p);
    }
    return u"";
}

void gInheritedJavaMethods(const CPrgElement* cls, std::vector<JAVA_METHOD_SIGNATURE>& out) {
    for (const char16_t* name : kJavaGeneratedMethods) out.push_back({name, {}, true, kJavaMethodOfGeneratedCode});
    // Object's final methods: one of their names clashes whatever it takes
    // (a static wait(long) hides the final one)
    for (const char16_t* name : {u"getClass", u"wait", u"notify", u"notifyAll"})
        out.push_back({name, {}, true, kJavaMethodOfGeneratedCode});
    gAndroidApiMethods(u"java.lang.Object", out);
    bool control = false;
    std::vector<const CPrgElement*> chain;
    for (const CPrgElement* c = cls; c && chain.size() < size_t(kMaxInheritanceDepth);) {
        chain.push_back(c);
        const CPrgElement* base = DataOf(c) ? DataOf(c)->base_class : nullptr;
        c = base == cls ? nullptr : base;
    }
    // the output names given to the methods of a class and its base classes:
    // its inline Java that calls one of them calls the program's method, as
    // it means to (a class below it that takes the name takes it over)
    std::set<std::u16string> own;
    for (size_t k = chain.size(); k-- > 0;) {
        const CPrgElement* c = chain[k];
        const CPrgElementGroup* members = c->GetChildGroup(1);
        for (int64_t i = 0; members && i < members->GetCount(); ++i)
            if (members->GetElementAt(i)->GetType() == PRG_METHOD)
                own.insert(AttributeValue(members->GetElementAt(i), gGetFixedNames().output_name_attr.name));
        std::vector<JAVA_METHOD_SIGNATURE> declared, called;
        gScanJavaMethods(InlineJava(c), declared, called);
        out.insert(out.end(), declared.begin(), declared.end());
        for (const JAVA_METHOD_SIGNATURE& call : called)
            if (!own.count(call.name)) out.push_back(call);
        const std::u16string external = AttributeValue(c, gGetBuiltinAttributeNames()[kAttrExternalBaseClass].name);
        if (!external.empty()) gAndroidApiMethods(external, out);
        const std::u16string native = gNativeClassOfSetting(AttributeValue(c, kControlSettingAttribute).c_str());
        if (!native.empty()) {
            control = true;
            gAndroidApiMethods(native, out);
        }
    }
    if (control) gAndroidApiMethods(u"android.view.View", out);
}

std::vector<std::u16string> gJavaParameterTypes(const CPrgElement* method) {
    static const char16_t* const kBasic[] = {u"byte", u"short", u"char", u"int", u"long", u"double", u"boolean",
                                             u"String"};
    std::vector<std::u16string> types;
    const CPrgElementGroup* parameters = method->GetChildGroup(0);
    for (int64_t i = 0; parameters && i < parameters->GetCount(); ++i) {
        const CPrgElementCompilingData* data = DataOf(parameters->GetElementAt(i));
        std::u16string type = u"*";
        if (data && data->basic_type >= 0 && data->basic_type < int32_t(std::size(kBasic)))
            type = kBasic[data->basic_type];
        else if (data && data->class_type)
            type = ClassOutputName(data->class_type);
        if (data && type != u"*")
            for (int64_t d = 0; d < data->dimension_count; ++d) type += u"[]";
        types.push_back(type);
    }
    return types;
}

bool gJavaSignatureMeets(const JAVA_METHOD_SIGNATURE& signature, const std::u16string& name,
                         const std::vector<std::u16string>& parameters) {
    if (signature.name != name) return false;
    if (signature.any_parameters) return true;
    if (signature.parameters.size() != parameters.size()) return false;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (signature.parameters[i] != u"*" && parameters[i] != u"*" && signature.parameters[i] != parameters[i])
            return false;
    return true;
}
