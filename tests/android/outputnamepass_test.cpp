// The output-name and start-up passes over documents built element by
// element (the compiling data the declaration checks would fill is set by
// hand where a case needs it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/prepasses.h"
#include "elementtree.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/vocabulary.h"
#include "testsink.h"

namespace {

// Translates a few names the way the pinyin helper would.
class PinyinSink : public CRecordingSink {
public:
    // Names found in the table get their fixed ASCII form; any other name is copied unchanged, and
    // the text returned lives in out.
    const char16_t* MakeAsciiName(const char16_t* name, CMemBuffer& out) override {
        static const struct {
            const char16_t* from;
            const char16_t* to;
        } table[] = {{u"中文", u"ZhongWen"}, {u"甲", u"Jia"},     {u"乙", u"Yi"},   {u"画", u"Hua"},
                     {u"基类", u"JiLei"},    {u"子类", u"ZiLei"}, {u"量", u"Liang"}};
        // The first table entry whose name compares equal wins; names are matched whole, not by
        // prefix.
        for (const auto& entry : table)
            if (gTextCmp(name, entry.from) == 0) {
                out.SetText(entry.to);
                return out.GetText();
            }
        out.SetText(name);
        return out.GetText();
    }
};

// Each table ends with an empty entry of length 0, and the second field of every entry is the
// length of its name.
const BUILTIN_NAME kKeywords[] = {{u"class", 5, 0}, {u"int", 3, 0}, {u"", 0, 0}};
const BUILTIN_NAME kBasicTypes[] = {{u"byte", 4, 0}, {u"short", 5, 0},  {u"char", 4, 0},    {u"int", 3, 0},
                                    {u"long", 4, 0}, {u"double", 6, 0}, {u"boolean", 7, 0}, {u"", 0, 0}};
// The keyword and basic-type tables feed the reserved-name and constant-class checks; the
// remaining tables are left empty.
const TARGET_LANGUAGE_DESC kTarget = {kKeywords, kBasicTypes, nullptr, 0, nullptr, 0};

// Appends @输出名 as the element's last attribute with the value exactly as given, quotes and spaces
// included.
void SetUserName(CPrgElement* element, const char16_t* value) {
    PRG_ELEMENT_ATTR* attribute = element->InsertAttribute(-1);
    element->SetAttributeName(attribute, u"@输出名");
    element->SetAttributeValue(attribute, value);
}

// Used after a run to see whether the pass removed a refused user name.
bool HasUserName(const CPrgElement* element) {
    return element->FindAttribute(u"@输出名") != nullptr;
}

std::u16string OutputNameOf(const CPrgElement* element) {
    const CPrgElementCompilingData* data = element->GetCompilingData();
    return data ? data->output_name.GetText() : u"<none>";
}

// Whether a delivered text is the format filled in: the fixed pieces
// between the "%s" / "%d" fields appear in order and fill the whole text.
bool MatchesFormat(const std::u16string& text, const std::u16string& format) {
    // The format is split at each "%s" or "%d" into fixed pieces; a "%" followed by anything else
    // stays literal. For "a%sb%dc" the pieces are "a", "b", "c".
    std::vector<std::u16string> pieces(1);
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u's' || format[i + 1] == u'd')) {
            pieces.emplace_back();
            ++i;
        } else {
            pieces.back() += format[i];
        }
    }
    // With no fields the text must equal the format exactly.
    if (pieces.size() == 1) return text == format;
    if (text.compare(0, pieces.front().size(), pieces.front()) != 0) return false;
    size_t at = pieces.front().size();
    // Middle pieces are searched left to right from the end of the previous match. For text
    // "aXbYc" the piece "b" is found at 2 and at becomes 3; the last piece "c" fits, since 5 >= 3
    // + 1, and the text ends with it.
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        at = text.find(pieces[i], at);
        if (at == std::u16string::npos) return false;
        at += pieces[i].size();
    }
    const std::u16string& last = pieces.back();
    return text.size() >= at + last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0;
}

// The number of a delivered message text.
int32_t NumberOf(const std::u16string& text) {
    // The first message from kPreprocessFirstWarning on whose format matches gives the number; -1
    // when none does.
    for (int32_t n = kPreprocessFirstWarning; n < kPreprocessMessageCount; ++n)
        if (MatchesFormat(text, gGetPreprocessMessage(n)->text)) return n;
    return -1;
}

class PassFixture : public ::testing::Test {
protected:
    // short_names goes straight to the context, and ShortNamePassTest passes a non-null pointer;
    // the request's sink, error count and target are the fixture's own, and the debug-info group
    // for "/p/" becomes the start_up holder.
    explicit PassFixture(const void* short_names = nullptr) : context(&sink, &kTarget, short_names) {
        context.request.message_sink = &sink;
        context.request.error_count = &sink.errors;
        context.request.target_language = &kTarget;
        context.documents = &documents;
        context.walker.documents = &documents;
        gCreateGroupDebugInfo(holder, u"/p/");
        context.start_up = &holder;
    }
    // Releases the debug-info group made in the constructor before any member is destroyed.
    ~PassFixture() override { gReleaseGroupDebugInfo(holder); }

    // A new document with a package and no class.
    CPrgDocData* NewDoc(const char16_t* package, const char16_t* path) {
        // Removing root element 1 leaves only the package element; after Append the creator's
        // reference is dropped, so the document lives as long as the list keeps it, and after
        // ReleaseAll the tests make new documents rather than reuse old pointers.
        auto* doc = new CPrgDocData;
        doc->GetRootGroup().RemoveElements(1, 1);
        doc->GetPackageElement()->SetText(package);
        documents.Append(doc, documents.GetCount(), path);
        doc->Release();
        return doc;
    }
    // Classes are made public here, so only a test that clears the flag meets a private class.
    CPrgElement* AddClass(CPrgDocData* doc, const char16_t* name) {
        CPrgElement* element = doc->GetRootGroup().InsertNewElement(PRG_CLASS, -1);
        element->SetText(name);
        element->SetDeclFlags(PRG_DECL_PUBLIC);
        return element;
    }

    void AssignNames() { gAssignOutputNames(context); }
    void FindStartUp() {
        // Walks the declarations of all documents with gCheckStartUp, passing the holder's address
        // as the walk's argument, where the found class and method are stored.
        context.walker.Walk(-1, PRG_WALK_DECLARATIONS_ONLY, gCheckStartUp, reinterpret_cast<intptr_t>(&holder));
    }

    // A delivered message reduced to its number and element, so expectations need not spell out
    // whole message texts.
    struct Seen {
        int32_t number;
        CPrgElement* element;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> Messages() const {
        std::vector<Seen> out;
        for (const auto& m : sink.messages) out.push_back({NumberOf(m.text), m.element});
        return out;
    }

    // context is declared last, so sink, documents and holder already exist when its constructor
    // and the fixture's body take their addresses.
    PinyinSink sink;
    CPrgDocList documents;
    START_UP_HOLDER holder{};
    CCompilePreprocessor context;
};

class OutputNamePassTest : public PassFixture {};

// Many documents (their names recorded side by side): each document's
// record holds its own declarations' names and no other's, whether the
// names come from the declarations met or from walking the document again.
TEST_F(OutputNamePassTest, EachDocumentsNamesGoToItsOwnRecord) {
    // Forty documents, each with its package, a class and d % 4 more members, so the expected name
    // counts range from 2 to 5 and differ between neighbours.
    std::vector<std::vector<CPrgElement*>> declared;
    for (int d = 0; d < 40; ++d) {
        const std::u16string n = gUtf8ToUtf16(std::to_string(d));
        CPrgDocData* doc = NewDoc((u"p" + n).c_str(), (u"/p/d" + n + u".prg").c_str());
        CPrgElement* cls = AddClass(doc, (u"类" + n).c_str());
        std::vector<CPrgElement*> elements{doc->GetPackageElement(), cls};
        // a few more in some documents, none in others
        for (int i = 0; i < d % 4; ++i) elements.push_back(Add(cls, 1, PRG_VARIABLE, u"值"));
        declared.push_back(elements);
    }
    // The same documents are named twice, first as met and then walked again through
    // skip_restored, with the name table reset in between so both runs start from the reserved
    // names only.
    for (const bool walked : {false, true}) {
        SCOPED_TRACE(walked ? "walked again" : "as met");
        context.names.ResetToReserved();
        context.walker.skip_restored = walked;
        AssignNames();
        ASSERT_EQ(holder.debug_info->GetDocumentCount(), int64_t(declared.size()));
        for (size_t d = 0; d < declared.size(); ++d) {
            const CPrgDebugInfo* info = holder.debug_info->GetDocumentAt(int64_t(d));
            EXPECT_EQ(info->GetNameCount(), int64_t(declared[d].size())) << d;
            for (CPrgElement* element : declared[d])
                EXPECT_EQ(std::u16string(info->GetOutputName(element->GetId())), OutputNameOf(element)) << d;
        }
    }
}

// Generated names are "rg_" plus the ASCII form, with a counter per base: the second "中文" becomes
// rg_ZhongWen1, while 甲 and 乙 each start uncounted.
TEST_F(OutputNamePassTest, GeneratedNamesCountUpPerBase) {
    CPrgDocData* doc = NewDoc(u"pa", u"/p/a.prg");
    CPrgElement* first = AddClass(doc, u"中文");
    CPrgElement* second = Add(first, 1, PRG_VARIABLE, u"中文");
    CPrgElement* method = Add(first, 1, PRG_METHOD, u"甲");
    CPrgElement* parameter = Add(method, 0, PRG_VARIABLE, u"乙");
    AssignNames();
    EXPECT_EQ(OutputNameOf(doc->GetPackageElement()), u"rg_pa");
    EXPECT_EQ(OutputNameOf(first), u"rg_ZhongWen");
    EXPECT_EQ(OutputNameOf(second), u"rg_ZhongWen1");
    EXPECT_EQ(OutputNameOf(method), u"rg_Jia");
    EXPECT_EQ(OutputNameOf(parameter), u"rg_Yi");
    EXPECT_TRUE(sink.messages.empty());

    // Every name is in the debug information of its document.
    ASSERT_EQ(holder.debug_info->GetDocumentCount(), 1);
    // Document names are stored relative to the "/p/" folder given to gCreateGroupDebugInfo, with
    // "*" in front, so "/p/a.prg" is recorded as "*a.prg".
    const CPrgDebugInfo* info = holder.debug_info->GetDocumentAt(0);
    EXPECT_EQ(std::u16string(info->GetDocumentName().GetText()), u"*a.prg");
    EXPECT_EQ(info->FindOutputName(u"rg_ZhongWen1"), second->GetId());
    EXPECT_EQ(std::u16string(info->GetOutputName(parameter->GetId())), u"rg_Yi");

    // A second run (as over records restored from a cache) names everything
    // the same way again.
    context.names.ResetToReserved();
    AssignNames();
    EXPECT_EQ(OutputNameOf(first), u"rg_ZhongWen");
    EXPECT_EQ(OutputNameOf(second), u"rg_ZhongWen1");
    EXPECT_EQ(holder.debug_info->GetDocumentAt(0)->FindOutputName(u"rg_ZhongWen1"), second->GetId());
    EXPECT_EQ(holder.debug_info->GetDocumentAt(0)->GetNameCount(), 5);
}

class ShortNamePassTest : public PassFixture {
protected:
    // static inline gives kOn one fixed address for the whole run; the fixture only needs a
    // non-null pointer.
    static inline const int kOn = 1;
    ShortNamePassTest() : PassFixture(&kOn) {}
};

// With short names on, generated names drop the ASCII form: the first class is plain "rg_" and the
// next ones count up from 1, while the package's user name is kept as given.
TEST_F(ShortNamePassTest, ShortNamesAreNumberedPlainNames) {
    CPrgDocData* doc = NewDoc(u"pa", u"/p/a.prg");
    SetUserName(doc->GetPackageElement(), u"com.demo");
    CPrgElement* a = AddClass(doc, u"甲");
    CPrgElement* b = AddClass(doc, u"乙");
    CPrgElement* c = AddClass(doc, u"丙");
    AssignNames();
    EXPECT_EQ(OutputNameOf(doc->GetPackageElement()), u"com.demo");
    EXPECT_EQ(OutputNameOf(a), u"rg_");
    EXPECT_EQ(OutputNameOf(b), u"rg_1");
    EXPECT_EQ(OutputNameOf(c), u"rg_2");
}

// The clash is reported on the later class (161), followed by a line naming the earlier one (162);
// the earlier keeps "Same", and the later loses its attribute and falls back to its generated
// name.
TEST_F(OutputNamePassTest, OneUserNameOnClassesOfTwoDocuments) {
    CPrgDocData* first_doc = NewDoc(u"pa", u"/p/a.prg");
    CPrgDocData* second_doc = NewDoc(u"pb", u"/p/b.prg");
    CPrgElement* first = AddClass(first_doc, u"甲");
    CPrgElement* second = AddClass(second_doc, u"乙");
    SetUserName(first, u"Same");
    SetUserName(second, u"Same");
    AssignNames();
    EXPECT_EQ(Messages(), (std::vector<Seen>{{161, second}, {162, first}}));
    EXPECT_EQ(sink.messages[0].text, u"所指定的输出名称\"Same\"与另一个不同名成员所指定的输出名称重复,该成员所处位置:");
    EXPECT_EQ(sink.messages[1].text, u"  --> 另一个具有相同输出名称的\"甲\"成员");
    EXPECT_EQ(OutputNameOf(first), u"Same");
    EXPECT_EQ(OutputNameOf(second), u"rg_Yi");
    EXPECT_TRUE(HasUserName(first));
    EXPECT_FALSE(HasUserName(second));
}

TEST_F(OutputNamePassTest, ReservedUserNames) {
    struct Case {
        const char16_t* value;
        bool refused;
    } cases[] = {
        {u"class", true},   {u"int", true},       {u"com.int.app", true}, {u"com.class", true},
        {u"class1", false}, {u"Klass", false},
        // Java names a class by one identifier; R is the app's resource
        // class; a class's name in lower case names its layout file and
        // the view id of its root in R, where "Int" would be Java's int.
        {u"com.demo", true}, {u"R", true},        {u"Int", true},         {u"CLASS", true},
        {u"R1", false},      {u"Int2", false},
    };
    // The name table is not reset between cases, so a refused name's generated fallback may carry
    // a counter; only its "rg_Jia" prefix is checked.
    for (const Case& c : cases) {
        sink.messages.clear();
        documents.ReleaseAll();
        CPrgDocData* doc = NewDoc(u"pa", u"/p/a.prg");
        CPrgElement* cls = AddClass(doc, u"甲");
        SetUserName(cls, c.value);
        AssignNames();
        if (c.refused) {
            EXPECT_EQ(Messages(), (std::vector<Seen>{{163, cls}})) << gUtf16ToUtf8(c.value);
            EXPECT_FALSE(HasUserName(cls));
            EXPECT_EQ(OutputNameOf(cls).substr(0, 6), u"rg_Jia");
        } else {
            EXPECT_TRUE(sink.messages.empty()) << gUtf16ToUtf8(c.value);
            EXPECT_EQ(OutputNameOf(cls), c.value);
        }
    }
}

// Java reads the first identifier of a dotted name as a variable, then as
// a class, before it reads it as a package: a member, local, constant or
// class named as a package's first segment would hide the package from
// the names that start with it (com.t.app.R.layout.x from a window of
// another package). The user's name is refused; a generated one is made
// again. Methods hide nothing; a member variable R hides the R class and
// one named Int would be the view id int.
TEST_F(OutputNamePassTest, NamesThatHideAPackageOrRAreRefused) {
    enum Where { kMember, kConstant, kLocal, kParameter, kClass, kMethod };
    struct Case {
        Where where;
        const char16_t* value;
        bool refused;
    } cases[] = {
        {kMember, u"com", true},  {kConstant, u"com", true}, {kLocal, u"com", true}, {kParameter, u"com", true},
        {kClass, u"com", true},   {kMethod, u"com", false},  {kMember, u"R", true},  {kLocal, u"R", true},
        {kMethod, u"R", true},    {kMember, u"Int", true},   {kMember, u"t", false}, {kMember, u"app", false},
        {kMember, u"comx", false},
    };
    // Every case starts from reset names and two new documents, the first giving the package the
    // user name com.t.app whose segments the values are tested against.
    for (const Case& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.value) + " at " + std::to_string(int(c.where)));
        sink.messages.clear();
        documents.ReleaseAll();
        context.names.ResetToReserved();
        CPrgDocData* app = NewDoc(u"应用", u"/p/app.prg");
        SetUserName(app->GetPackageElement(), u"com.t.app");
        CPrgDocData* doc = NewDoc(u"pa", u"/p/a.prg");
        CPrgElement* window = AddClass(doc, u"甲");
        CPrgElement* method = Add(window, 1, PRG_METHOD, u"画");
        CPrgElement* named = c.where == kMember     ? Add(window, 1, PRG_VARIABLE, u"乙")
                             : c.where == kConstant ? Add(window, 1, PRG_CONSTANT, u"量")
                             : c.where == kLocal    ? Add(method, 1, PRG_VARIABLE, u"乙")
                             : c.where == kParameter ? Add(method, 0, PRG_VARIABLE, u"乙")
                             : c.where == kClass    ? AddClass(doc, u"子类")
                                                    : Add(window, 1, PRG_METHOD, u"乙");
        SetUserName(named, c.value);
        AssignNames();
        if (c.refused) {
            EXPECT_EQ(Messages(), (std::vector<Seen>{{163, named}}));
        } else {
            EXPECT_EQ(Messages(), std::vector<Seen>{});
            // "comx" is accepted because only a whole first segment of a package name counts, and
            // "t" and "app" are not first segments.
            EXPECT_EQ(OutputNameOf(named), c.value);
        }
    }
}

// A generated name that would hide a package is generated again.
TEST_F(OutputNamePassTest, AGeneratedNameThatWouldHideAPackageIsMadeAgain) {
    // The package's generated name is rg_pa.x, whose first segment rg_pa is exactly what the class
    // and member named pa would get, so both are named again, each differently; the method may
    // keep rg_pa, with or without a counter.
    CPrgDocData* doc = NewDoc(u"pa.x", u"/p/a.prg");
    CPrgElement* cls = AddClass(doc, u"pa");
    CPrgElement* member = Add(cls, 1, PRG_VARIABLE, u"pa");
    CPrgElement* method = Add(cls, 1, PRG_METHOD, u"pa");
    AssignNames();
    EXPECT_EQ(OutputNameOf(doc->GetPackageElement()), u"rg_pa.x");
    EXPECT_EQ(Messages(), std::vector<Seen>{});
    for (CPrgElement* hiding : {cls, member})
        EXPECT_NE(OutputNameOf(hiding), u"rg_pa") << gUtf16ToUtf8(hiding->GetText());
    EXPECT_NE(OutputNameOf(cls), OutputNameOf(member));
    EXPECT_EQ(OutputNameOf(method).substr(0, 5), u"rg_pa");
}

// A user name is reserved before generated names are made, so 乙's generated rg_Yi gets a counter
// and becomes rg_Yi1.
TEST_F(OutputNamePassTest, AUserNameIsReservedForGeneratedNames) {
    CPrgDocData* doc = NewDoc(u"pa", u"/p/a.prg");
    CPrgElement* named = AddClass(doc, u"甲");
    SetUserName(named, u"rg_Yi");
    CPrgElement* generated = AddClass(doc, u"乙");
    AssignNames();
    EXPECT_EQ(OutputNameOf(named), u"rg_Yi");
    EXPECT_EQ(OutputNameOf(generated), u"rg_Yi1");
}

// Documents sharing a package name get one output name; surrounding spaces and quotes are
// stripped, so the two values agree and nothing is reported.
TEST_F(OutputNamePassTest, SameNamedPackagesShareOneName) {
    CPrgDocData* a = NewDoc(u"com.x", u"/p/a.prg");
    CPrgDocData* b = NewDoc(u"com.x", u"/p/b.prg");
    CPrgDocData* c = NewDoc(u"com.y", u"/p/c.prg");
    SetUserName(a->GetPackageElement(), u"com.app");
    SetUserName(b->GetPackageElement(), u" \"com.app\" ");  // a quoted value is the same name
    AssignNames();
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(OutputNameOf(a->GetPackageElement()), u"com.app");
    EXPECT_EQ(OutputNameOf(b->GetPackageElement()), u"com.app");
    EXPECT_EQ(OutputNameOf(c->GetPackageElement()), u"rg_com.y");

    // Without a user name the generated one is shared too; differing user
    // names are reported on both.
    documents.ReleaseAll();
    CPrgDocData* d = NewDoc(u"com.z", u"/p/d.prg");
    CPrgDocData* e = NewDoc(u"com.z", u"/p/e.prg");
    AssignNames();
    EXPECT_EQ(OutputNameOf(d->GetPackageElement()), u"rg_com.z");
    EXPECT_EQ(OutputNameOf(e->GetPackageElement()), u"rg_com.z");

    documents.ReleaseAll();
    CPrgDocData* f = NewDoc(u"com.w", u"/p/f.prg");
    CPrgDocData* g = NewDoc(u"com.w", u"/p/g.prg");
    SetUserName(f->GetPackageElement(), u"com.one");
    SetUserName(g->GetPackageElement(), u"com.two");
    AssignNames();
    // Differing user names on one package are reported on both (159 then 160), and the second
    // package takes the first one's name.
    EXPECT_EQ(Messages(), (std::vector<Seen>{{159, f->GetPackageElement()}, {160, g->GetPackageElement()}}));
    EXPECT_EQ(OutputNameOf(g->GetPackageElement()), u"com.one");
}

// The virtual chain sub → base → top shares one generated name even though the subclass's method
// is met first; the non-virtual method in the same class gets a counter.
TEST_F(OutputNamePassTest, AnOverrideTakesItsVirtualBaseMethodsName) {
    // The subclass comes first, so its method is named before the base's.
    CPrgDocData* sub_doc = NewDoc(u"pa", u"/p/sub.prg");
    CPrgDocData* base_doc = NewDoc(u"pa", u"/p/base.prg");
    CPrgElement* sub = AddClass(sub_doc, u"子类");
    CPrgElement* base = AddClass(base_doc, u"基类");
    CPrgElement* top = AddClass(base_doc, u"顶类");
    Data(sub)->base_class = base;
    Data(base)->base_class = top;
    CPrgElement* top_method = Add(top, 1, PRG_METHOD, u"画");
    CPrgElement* base_method = Add(base, 1, PRG_METHOD, u"画");
    CPrgElement* sub_method = Add(sub, 1, PRG_METHOD, u"画");
    CPrgElement* other = Add(sub, 1, PRG_METHOD, u"画");  // not virtual: a name of its own
    for (CPrgElement* m : {top_method, base_method, sub_method}) {
        m->SetDeclFlags(PRG_DECL_PUBLIC);
        Data(m)->flags |= PRG_CDATA_VIRTUAL;
    }
    AssignNames();
    EXPECT_EQ(OutputNameOf(sub_method), u"rg_Hua");
    EXPECT_EQ(OutputNameOf(base_method), u"rg_Hua");
    EXPECT_EQ(OutputNameOf(top_method), u"rg_Hua");
    EXPECT_EQ(OutputNameOf(other), u"rg_Hua1");

    // A user name on the base method reaches the override.
    documents.ReleaseAll();
    base_doc = NewDoc(u"pa", u"/p/base.prg");
    sub_doc = NewDoc(u"pa", u"/p/sub.prg");
    base = AddClass(base_doc, u"基类");
    sub = AddClass(sub_doc, u"子类");
    Data(sub)->base_class = base;
    base_method = Add(base, 1, PRG_METHOD, u"画");
    sub_method = Add(sub, 1, PRG_METHOD, u"画");
    for (CPrgElement* m : {base_method, sub_method}) {
        m->SetDeclFlags(PRG_DECL_PUBLIC);
        Data(m)->flags |= PRG_CDATA_VIRTUAL;
    }
    SetUserName(base_method, u"draw");
    SetUserName(sub_method, u"draw");  // the same name on the override is no clash
    AssignNames();
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(OutputNameOf(sub_method), u"draw");
}

// One line mixes placeholders with text that must stay: a quoted "@%%", "mail@host" and "@x" are
// not placeholders, so the seven targets fill the seven placeholders outside them in order.
TEST_F(OutputNamePassTest, InlineCodeAndClassNameExpressions) {
    CPrgDocData* a = NewDoc(u"pa", u"/p/a.prg");
    CPrgDocData* b = NewDoc(u"pb", u"/p/b.prg");
    SetUserName(a->GetPackageElement(), u"com.a");
    SetUserName(b->GetPackageElement(), u"com.b");
    CPrgElement* own = AddClass(a, u"甲");
    CPrgElement* other = AddClass(b, u"乙");
    CPrgElement* constant = AddClass(b, u"常量类");
    Data(constant)->const_class_type = kBuiltinInt;
    CPrgElement* text_constant = AddClass(b, u"文本常量类");
    Data(text_constant)->const_class_type = kBuiltinText;  // the target table has no text type
    CPrgElement* method = Add(own, 1, PRG_METHOD, u"方法");
    CPrgElement* variable = Add(method, 1, PRG_VARIABLE, u"量");

    CPrgElement* line = Add(method, 1, PRG_STATEMENT, u"");
    line->SetRawText(u"@%% = new @%%(@%%, mail@host, \"@%%\", @x); @%%.@%%; @%% @%%");
    // Targets in order: the local, the other package's class, the own class, that package, that
    // class again, an int constant class and a text constant class.
    for (CPrgElement* target : {variable, other, own, b->GetPackageElement(), other, constant, text_constant})
        Data(line)->inline_references.AppendPointer(target);
    ASSERT_TRUE(line->IsRawTextLine());

    CPrgElement* top_line = a->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    top_line->SetRawText(u"import @%%;");
    Data(top_line)->inline_references.AppendPointer(other);

    CPrgElement* expression = Add(method, 1, PRG_STATEMENT, u"取类输出名");
    Data(expression)->output_name_class = other;
    CPrgDocData* bare = NewDoc(u"", u"/p/c.prg");
    bare->GetRootGroup().RemoveElements(0, 1);  // no package element
    CPrgElement* bare_class = AddClass(bare, u"丙");
    SetUserName(bare_class, u"Bare");
    CPrgElement* bare_expression = Add(method, 1, PRG_STATEMENT, u"取类输出名");
    Data(bare_expression)->output_name_class = bare_class;

    AssignNames();
    // A class from another package is written qualified (com.b.rg_Yi), the own class plainly, the
    // int constant class as the target's "int", and the text constant class as nothing; the
    // references are used up and cleared.
    EXPECT_EQ(std::u16string(line->GetText()),
              u"@rg_Liang = new com.b.rg_Yi(rg_Jia, mail@host, \"@%%\", @x); com.b.rg_Yi; int ");
    EXPECT_EQ(Data(line)->inline_references.GetItemCount(), 0);
    // The top-level line's result lands in its comment field with a leading "@".
    EXPECT_EQ(std::u16string(top_line->GetCommentText()), u"@import com.b.rg_Yi;");
    EXPECT_EQ(Messages(), (std::vector<Seen>{{180, text_constant}}));
    EXPECT_EQ(sink.messages[0].text, u"常量类\"文本常量类\"所对应的基本数据类型\"文本型\"不被目标平台语言支持");
    // The class-name expressions become quoted names: qualified by the package name com.b, or, for
    // the document with no package element, just the class's user name.
    EXPECT_EQ(std::u16string(expression->GetText()), u"\"com.b.rg_Yi\"");
    EXPECT_EQ(std::u16string(bare_expression->GetText()), u"\"Bare\"");
}

class StartUpPassTest : public PassFixture {};

// Two start-up classes are reported on the later one (151) with a line naming the earlier (152);
// both count as errors, and the later one is kept in the holder.
TEST_F(StartUpPassTest, TwoStartUpClasses) {
    CPrgDocData* a = NewDoc(u"pa", u"/p/a.prg");
    CPrgDocData* b = NewDoc(u"pb", u"/p/b.prg");
    CPrgElement* first = AddClass(a, u"启动类");
    CPrgElement* second = AddClass(b, u"启动类");
    FindStartUp();
    EXPECT_EQ(Messages(), (std::vector<Seen>{{151, second}, {152, first}}));
    EXPECT_EQ(holder.start_class, second);
    EXPECT_EQ(sink.errors, 2);
}

// Three candidates are refused with 155 for a parameter, a text return and an array return;
// private_one has no public flag, so it gets 9, is made public and then gets 154; the only
// declared-type method gets 153 yet is the one chosen.
TEST_F(StartUpPassTest, StartUpMethods) {
    CPrgDocData* doc = NewDoc(u"pa", u"/p/a.prg");
    CPrgElement* cls = AddClass(doc, u"启动类");
    CPrgElement* with_parameter = Add(cls, 1, PRG_METHOD, u"启动方法");
    Add(with_parameter, 0, PRG_VARIABLE, u"参数");
    Data(with_parameter)->basic_type = kBuiltinInt;
    CPrgElement* returns_text = Add(cls, 1, PRG_METHOD, u"启动方法");
    Data(returns_text)->basic_type = kBuiltinText;
    CPrgElement* returns_array = Add(cls, 1, PRG_METHOD, u"启动方法");
    Data(returns_array)->basic_type = kBuiltinInt;
    Data(returns_array)->dimension_count = 1;
    CPrgElement* private_one = Add(cls, 1, PRG_METHOD, u"启动方法");
    Data(private_one)->basic_type = kBuiltinInt;
    CPrgElement* unresolved = Add(cls, 1, PRG_METHOD, u"启动方法");  // declared type only
    unresolved->SetTypeText(u"整数");
    unresolved->SetDeclFlags(PRG_DECL_PUBLIC);
    FindStartUp();
    EXPECT_EQ(Messages(), (std::vector<Seen>{{155, with_parameter},
                                             {155, returns_text},
                                             {155, returns_array},
                                             {9, private_one},
                                             {153, unresolved},
                                             {154, private_one}}));
    EXPECT_TRUE(private_one->GetDeclFlags() & PRG_DECL_PUBLIC);
    EXPECT_EQ(holder.start_class, cls);
    EXPECT_EQ(holder.start_method, unresolved);
    EXPECT_EQ(sink.warnings, 1);
}

// A private start-up class is made public with message 9 alone, which counts as no error.
TEST_F(StartUpPassTest, APrivateStartUpClassIsMadePublic) {
    CPrgDocData* doc = NewDoc(u"pa", u"/p/a.prg");
    CPrgElement* cls = AddClass(doc, u"启动类");
    cls->SetDeclFlags(0);
    FindStartUp();
    EXPECT_EQ(Messages(), (std::vector<Seen>{{9, cls}}));
    EXPECT_EQ(sink.errors, 0);
    EXPECT_TRUE(cls->GetDeclFlags() & PRG_DECL_PUBLIC);
}

// A qualified name in the request picks that class over any 启动类 without a report; an unqualified
// name that fits two classes is reported like two start-up classes.
TEST_F(StartUpPassTest, TheRequestNamesTheStartUpClass) {
    CPrgDocData* a = NewDoc(u"pa", u"/p/a.prg");
    CPrgDocData* b = NewDoc(u"pb", u"/p/b.prg");
    AddClass(a, u"启动类");
    CPrgElement* window_a = AddClass(a, u"窗口");
    CPrgElement* window_b = AddClass(b, u"窗口");
    context.request.start_class_name = u"pb.窗口";
    FindStartUp();
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(holder.start_class, window_b);
    // The holder is cleared so the second walk does not start from the class the first one found.
    holder.start_class = nullptr;
    context.request.start_class_name = u"窗口";
    FindStartUp();
    EXPECT_EQ(Messages(), (std::vector<Seen>{{151, window_b}, {152, window_a}}));
}

}  // namespace
