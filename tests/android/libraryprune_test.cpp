// Library class pruning and the dropping of documents with nothing to
// generate, over documents built element by element with the compiling data
// the checks would leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/prepasses.h"
#include "elementtree.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"

namespace {

class LibraryPruneTest : public ::testing::Test {
protected:
    LibraryPruneTest() : context(nullptr, nullptr, nullptr) {
        context.documents = &documents;
        context.walker.documents = &documents;
        context.request.plugin_data_folder = u"/plug/data/";
    }

    CPrgDocData* NewDoc(const char16_t* path) {
        auto* doc = new CPrgDocData;
        doc->GetRootGroup().RemoveElements(1, 1);
        documents.Append(doc, documents.GetCount(), path);
        doc->Release();
        return doc;
    }
    static CPrgElement* AddClass(CPrgDocData* doc, const char16_t* name) {
        CPrgElement* element = doc->GetRootGroup().InsertNewElement(PRG_CLASS, -1);
        element->SetText(name);
        return element;
    }
    // Names of the root classes left, document by document.
    std::vector<std::u16string> ClassesLeft() const {
        std::vector<std::u16string> names;
        for (int64_t d = 0; d < documents.GetCount(); ++d) {
            const CPrgElementGroup& root = documents.GetAt(d)->doc->GetRootGroup();
            for (int64_t i = 0; i < root.GetCount(); ++i)
                if (root.GetElementAt(i)->GetType() == PRG_CLASS) names.push_back(root.GetElementAt(i)->GetText());
        }
        return names;
    }

    CPrgDocList documents;
    CCompilePreprocessor context;
};

TEST_F(LibraryPruneTest, OnlyUsedLibraryClassesStay) {
    CPrgDocData* project = NewDoc(u"/p/main.prg");
    CPrgDocData* library = NewDoc(u"/plug/data/lib.prg");
    CPrgDocData* other_library = NewDoc(u"/plug/data/sub/more.prg");

    CPrgElement* unused = AddClass(library, u"无用");
    CPrgElement* used_by_unused = AddClass(library, u"被无用者用");
    CPrgElement* used = AddClass(library, u"有用");
    CPrgElement* base_of_used = AddClass(other_library, u"有用的基类");
    CPrgElement* used_in_body = AddClass(other_library, u"方法中用");
    CPrgElement* by_attribute = AddClass(library, u"属性中用");
    CPrgElement* by_dependency = AddClass(library, u"依赖类");
    CPrgElement* self_only = AddClass(library, u"只用自己");

    // The unused library class uses another one through a member's type.
    Data(Add(unused, 1, PRG_VARIABLE, u"成员"))->class_type = used_by_unused;
    // A project class uses a library class through a local variable.
    CPrgElement* app = AddClass(project, u"应用");
    CPrgElement* method = Add(app, 1, PRG_METHOD, u"方法");
    Data(Add(method, 1, PRG_VARIABLE, u"变量"))->class_type = used;
    // The used class's base, and a member of another class named in a
    // statement operand of the base's method.
    Data(used)->base_class = base_of_used;
    CPrgElement* base_method = Add(base_of_used, 1, PRG_METHOD, u"基方法");
    CPrgElement* statement = Add(base_method, 1, PRG_STATEMENT, u"调用");
    CPrgElement* target = Add(used_in_body, 1, PRG_METHOD, u"被调方法");
    Data(Add(statement, 0, PRG_STATEMENT, u"被调方法"))->referenced_element = target;
    // An attribute value naming a class, and a "@依赖类" entry.
    PRG_ELEMENT_ATTR* attribute = app->InsertAttribute(-1);
    app->SetAttributeName(attribute, u"宽度");
    attribute->compile_data = new CAttrCompilingData;
    attribute->compile_data->value_constant = Add(by_attribute, 1, PRG_CONSTANT, u"常量");
    Data(app)->referenced.AppendPointer(by_dependency);
    // A library class that only refers to itself is not used by that.
    Data(Add(self_only, 1, PRG_VARIABLE, u"自己"))->class_type = self_only;

    gRemoveUnusedLibraryClasses(context);
    EXPECT_EQ(ClassesLeft(),
              (std::vector<std::u16string>{u"应用", u"有用", u"属性中用", u"依赖类", u"有用的基类", u"方法中用"}));
    EXPECT_EQ(project->GetFlagWord() & PRG_DOC_LIBRARY, 0u);
    EXPECT_EQ(library->GetFlagWord() & PRG_DOC_LIBRARY, PRG_DOC_LIBRARY);
    EXPECT_EQ(other_library->GetFlagWord() & PRG_DOC_LIBRARY, PRG_DOC_LIBRARY);
    EXPECT_EQ(Data(used)->flags & (PRG_CDATA_LIBRARY_CLASS | PRG_CDATA_LIBRARY_CLASS_USED),
              PRG_CDATA_LIBRARY_CLASS | PRG_CDATA_LIBRARY_CLASS_USED);
    EXPECT_EQ(Data(app)->flags & (PRG_CDATA_LIBRARY_CLASS | PRG_CDATA_LIBRARY_CLASS_USED), 0u);
}

// With many classes their dependencies are walked side by side: what stays
// is what one walk after another keeps. Every third project class uses a
// library class of its own, which uses the next library class in turn.
TEST_F(LibraryPruneTest, ManyClassesWalkedSideBySideKeepWhatTheyUse) {
    CPrgDocData* project = NewDoc(u"/p/main.prg");
    CPrgDocData* library = NewDoc(u"/plug/data/lib.prg");
    constexpr int kClasses = 300;
    std::vector<CPrgElement*> lib;
    for (int i = 0; i < kClasses; ++i) lib.push_back(AddClass(library, (u"库类" + gUtf8ToUtf16(std::to_string(i))).c_str()));
    for (int i = 0; i + 1 < kClasses; ++i) Data(Add(lib[size_t(i)], 1, PRG_VARIABLE, u"下一个"))->class_type = lib[size_t(i + 1)];
    std::vector<std::u16string> expected;
    for (int i = 0; i < kClasses; ++i) {
        CPrgElement* cls = AddClass(project, (u"项目类" + gUtf8ToUtf16(std::to_string(i))).c_str());
        expected.push_back(cls->GetText());
        if (i % 3 != 0 || i < 3) continue;
        CPrgElement* method = Add(cls, 1, PRG_METHOD, u"方法");
        Data(Add(method, 1, PRG_VARIABLE, u"变量"))->class_type = lib[size_t(i)];
    }
    // used from 3 on, and each one's next: every library class from 3 on stays
    for (int i = 3; i < kClasses; ++i) expected.push_back(lib[size_t(i)]->GetText());
    gRemoveUnusedLibraryClasses(context);
    EXPECT_EQ(ClassesLeft(), expected);
}

TEST_F(LibraryPruneTest, AClassNamedInATopLevelInlineLineStays) {
    CPrgDocData* project = NewDoc(u"/p/main.prg");
    CPrgDocData* library = NewDoc(u"/plug/data/lib.prg");
    AddClass(project, u"应用");
    CPrgElement* named = AddClass(library, u"行中用");
    CPrgElement* through_member = AddClass(library, u"成员所在");
    AddClass(library, u"无用");
    CPrgElement* line = project->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    line->SetRawText(u"import @%%;");
    Data(line)->inline_references.AppendPointer(named);
    // A line of the library itself counts too.
    CPrgElement* library_line = library->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    library_line->SetRawText(u"@%%");
    Data(library_line)->inline_references.AppendPointer(Add(through_member, 1, PRG_VARIABLE, u"成员"));
    // A plain comment naming a class keeps nothing.
    CPrgElement* comment = project->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    comment->SetCommentText(u"// 无用");

    gRemoveUnusedLibraryClasses(context);
    EXPECT_EQ(ClassesLeft(), (std::vector<std::u16string>{u"应用", u"行中用", u"成员所在"}));
}

TEST_F(LibraryPruneTest, OnlyDocumentsInsideThePluginDataFolderAreLibraries) {
    struct Case {
        const char16_t* folder;
        const char16_t* path;
        bool library;
    } cases[] = {
        {u"/plug/data/", u"/plug/data/lib.prg", true},
        {u"/plug/data", u"/plug/data/lib.prg", true},
        {u"/plug/data", u"/plug/data2/lib.prg", false},
        {u"/plug/data/", u"/Plug/data/lib.prg", false},  // paths are case-sensitive
        {u"", u"/plug/data/lib.prg", false},
    };
    for (const Case& c : cases) {
        documents.ReleaseAll();
        context.request.plugin_data_folder = c.folder;
        CPrgDocData* doc = NewDoc(c.path);
        AddClass(doc, u"类");
        gRemoveUnusedLibraryClasses(context);
        EXPECT_EQ(ClassesLeft().empty(), c.library) << gUtf16ToUtf8(c.folder) << " " << gUtf16ToUtf8(c.path);
    }
}

TEST_F(LibraryPruneTest, MarksOfAnEarlierRunDoNotKeepAClass) {
    CPrgDocData* library = NewDoc(u"/plug/data/lib.prg");
    CPrgElement* restored = AddClass(library, u"恢复的");
    Data(restored)->flags |= PRG_CDATA_LIBRARY_CLASS | PRG_CDATA_LIBRARY_CLASS_USED;
    library->SetFlagWord(PRG_DOC_EXCLUDED);  // restored from its cache: still pruned
    context.walker.skip_restored = true;
    gRemoveUnusedLibraryClasses(context);
    EXPECT_TRUE(ClassesLeft().empty());
}

TEST_F(LibraryPruneTest, DocumentsWithNothingToGenerateAreDropped) {
    NewDoc(u"/p/package-only.prg");
    CPrgDocData* comments = NewDoc(u"/p/comments.prg");
    comments->GetRootGroup().InsertNewElement(PRG_COMMENT, -1)->SetCommentText(u"// 说明");
    // The main text of a comment line is not where its "@" line lives.
    comments->GetRootGroup().InsertNewElement(PRG_COMMENT, -1)->SetText(u"@not a line");
    CPrgDocData* inline_line = NewDoc(u"/p/inline.prg");
    inline_line->GetRootGroup().InsertNewElement(PRG_COMMENT, -1)->SetRawText(u"import x;");
    AddClass(NewDoc(u"/p/class.prg"), u"类");

    gPruneEmptyDocuments(context);
    ASSERT_EQ(documents.GetCount(), 2);
    EXPECT_EQ(std::u16string(documents.GetAt(0)->GetPath()), u"/p/inline.prg");
    EXPECT_EQ(std::u16string(documents.GetAt(1)->GetPath()), u"/p/class.prg");
}

}  // namespace
